NAME          BIGCOST
ROWS
 N  COST
 L  R1
 L  R2
COLUMNS
    X         COST           1e26   R1                 1
    X         R2                1
    Y         COST              1   R1                 1
    Y         R2                2
RHS
    RHS       R1                4   R2                 6
ENDATA
