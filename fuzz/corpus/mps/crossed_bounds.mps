* Column X gets UP 1.5 and then LO 3: a well-formed model that is infeasible.
NAME          CROSSED
ROWS
 N  COST
 L  LIM
COLUMNS
    X         COST           1.5   LIM              1
    Y         COST             2   LIM              1
RHS
    RHS       LIM              4
BOUNDS
 UP BND       X              1.5
 LO BND       X                3
ENDATA
