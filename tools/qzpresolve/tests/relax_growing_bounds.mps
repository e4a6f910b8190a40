NAME GROWING FREE
ROWS
 N obj
 G r1
 G r2
 G r3
 G r4
COLUMNS
 x1 r1 -10
 x1 r4 1
 x2 r1 1
 x2 r2 -10
 x3 r2 1
 x3 r3 -1
 x4 r3 1
 x4 r4 -1
RHS
BOUNDS
 LO bnd x1 1
 FR bnd x2
 FR bnd x3
 FR bnd x4
ENDATA
