* A RANGES entry on the objective row means nothing (MPS readers ignore
* it); the one on R1 makes it 1 <= X + Y <= 4.
NAME          OBJRANGE
ROWS
 N  COST
 G  R1
COLUMNS
    X         COST         1.0   R1           1.0
    Y         COST         2.0   R1           1.0
RHS
    RHS       R1           1.0
RANGES
    RNG       COST         5.0   R1           3.0
ENDATA
