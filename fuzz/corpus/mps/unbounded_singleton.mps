* A minimisation whose free column X has cost -1 and one entry, in a row
* with no upper bound: X can grow without end, and presolve proves it.
NAME          FREESNG
ROWS
 N  OBJ
 G  R1
 L  R2
COLUMNS
    X         OBJ             -1   R1               1
    Y         OBJ              1   R1               1
    Y         R2               1
RHS
    RHS       R1               1   R2               4
BOUNDS
 FR BND       X
ENDATA
