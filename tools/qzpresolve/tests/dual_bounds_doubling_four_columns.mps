NAME DBL4 FREE
ROWS
 N obj
 G r1
 G r2
COLUMNS
 x1 r1 -2 r2 1
 x2 r1 1 r2 -2
 x3 obj -1 r1 -1
 x4 obj 1 r2 1
RHS
BOUNDS
 FR bnd x1
 FR bnd x2
 UP bnd x4 5
ENDATA
