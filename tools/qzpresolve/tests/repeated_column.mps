* Column X is listed again after Y: two columns of one name to CoinMpsIO.
NAME          DUPCOL
ROWS
 N  COST
 G  R1
 L  R2
COLUMNS
    X         COST         1.0   R1           1.0
    Y         COST         2.0   R1           1.0
    X         R2           1.0
RHS
    RHS       R1           1.0   R2           5.0
ENDATA
