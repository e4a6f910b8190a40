* A model with a bad number in its COLUMNS section: the cost of Y is "2x5".
NAME          BADNUM
ROWS
 N  COST
 L  LIM
COLUMNS
    X         COST      1.5            LIM       1
    Y         COST      2x5            LIM       1
RHS
    RHS       LIM       4
ENDATA
