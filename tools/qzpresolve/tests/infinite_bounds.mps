* Bound values written as words: X has no upper bound, Y none at all.
NAME          INFBOUND
ROWS
 N  COST
 G  R1
COLUMNS
    X         COST         1.0   R1           1.0
    Y         R1           1.0
RHS
    RHS       R1           1.0
BOUNDS
 UP BND       X            inf
 LO BND       Y            -infinity
 UP BND       Y            Infinity
ENDATA
