* A bound on a column the COLUMNS section does not have: a long name after a
* bound type without a value made CoinMpsIO crash; the tool refuses it.
NAME          NOFEAS
ROWS
 N  OBJ
 G  R1
 G  R2
 L  R3
COLUMNS
    X         OBJ              1   R1               1
    X         R2               2   R3               1
    Y         OBJ              1   R1               2
    Y         R2               1   R3               1
RHS
    RHS       R1               4   R2               4
    RHS       R3             2.5
BOUNDS
 FR BND       X]]]]]]]]]]
 FR BND       Y
ENDATA
