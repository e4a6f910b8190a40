* Valid MPS without a RHS section: every right-hand side is 0. X >= 1 from
* its bound, so the optimum is 1.
NAME          NORHS
ROWS
 N  COST
 G  R1
COLUMNS
    X         COST         1.0   R1           1.0
    Y         COST         2.0   R1           1.0
BOUNDS
 LO BND       X            1.0
ENDATA
