NAME DBL3 FREE
ROWS
 N obj
 G r1
 G r2
COLUMNS
 x1 r1 -2 r2 1
 x2 r1 1 r2 -2
 x3 obj 1 r1 1
RHS
BOUNDS
 FR bnd x1
 FR bnd x2
 MI bnd x3
 UP bnd x3 0
ENDATA
