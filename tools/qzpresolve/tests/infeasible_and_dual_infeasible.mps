* min -x subject to x - z >= 0, y + z <= -1, x, y, z >= 0: y + z <= -1 has
* no point with y, z >= 0, and x grows without bound along the ray (1, 0, 0).
NAME          BOTHWAYS
ROWS
 N  COST
 G  R1
 L  R2
COLUMNS
    X         COST            -1   R1               1
    Y         R2               1
    Z         R1              -1   R2               1
RHS
    RHS       R2              -1
ENDATA
