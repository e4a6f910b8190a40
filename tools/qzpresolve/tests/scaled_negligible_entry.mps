NAME          SCALEDTINY
* Column X1 spans 38 orders of magnitude: after scaling its entry in R2 is
* below the zero tolerance and leaves the column's active part.
ROWS
 N  COST
 G  R1
 E  R2
 L  R3
 G  R4
COLUMNS
    X1        COST      1.0        R1        1e28
    X1        R2        1e-10      R4        1.0
    X2        COST      2.0        R1        1.0
    X2        R2        1.0        R3        1.0
    X3        COST      1.0        R2        -1.0
    X3        R3        1.0        R4        1.0
    X4        COST      -1.0       R3        2.0
    X4        R4        1.0        R1        3.0
RHS
    RHS       R1        1.0        R3        8.0
    RHS       R4        1.0
BOUNDS
 UP BND       X1        10.0
 UP BND       X2        10.0
 FR BND       X3
 UP BND       X4        5.0
ENDATA
