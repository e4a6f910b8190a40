NAME G1527 FREE
ROWS
 N obj
 E r0
 E r1
 E r2
 E r3
 G r4
 E r5
COLUMNS
 x0 obj 1.0 r2 0.0001
 x1 obj -3.0 r2 5000.0
 x1 r4 70000.0 r5 10000000.0
 x2 obj 0.5 r0 -2e-05
 x2 r2 1.5000000000000002e-05 r4 1.5000000000000002e-05
 x3 obj 2.0 r1 0.01
 x4 obj 2.0 r2 -0.2
 x4 r4 0.2
 x5 obj -3.0 r0 0.04
 x5 r1 -0.03 r3 0.04
 x5 r5 0.01
 x6 obj -3.0 r1 10000.0
 x6 r3 10.0
RHS
 rhs r0 0.11993999999999999 r1 -10000.08
 rhs r2 4999.400145 r3 -9.88
 rhs r4 70000.600045 r5 10000000.03
BOUNDS
 MI bnd x0
 UP bnd x0 4.0
 LO bnd x1 -1.0
 UP bnd x1 5.0
 LO bnd x2 2.0
 UP bnd x2 3.5
 LO bnd x3 -1.0
 LO bnd x4 2.0
 UP bnd x4 4.0
 LO bnd x5 3.0
 FR bnd x6
ENDATA
