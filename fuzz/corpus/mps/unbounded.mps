* A maximisation unbounded along the ray X = Y, which no single row or column
* shows, so that CLP is the one to find it.
NAME          RAY
OBJSENSE
    MAX
ROWS
 N  OBJ
 L  R1
 L  R2
COLUMNS
    X         OBJ              1   R1               1
    X         R2              -1
    Y         OBJ              1   R1              -1
    Y         R2               1
RHS
    RHS       R1               1   R2               1
ENDATA
