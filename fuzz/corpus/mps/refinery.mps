* A small refinery planning model, written for the qzpresolve examples.
*
* Three crudes (the third one bought under a fixed contract) are distilled
* into naphtha, gasoil and residue. Naphtha is sold in two gasoline grades,
* either straight or after the reformer; gasoil goes to diesel or fuel oil,
* residue to fuel oil. Fuel oil that is not sold goes into the tank (FOSTOCK,
* a free column: negative values draw from the tank), valued a little below
* its price. Minimise cost minus revenue.
*
* VOLUME, a second N row, only reports the volume sold; MPS readers keep the
* first N row as the objective and drop the others.
*
* Things for presolve to work on: CRUDE3 is fixed, REFCAP only restates the
* bound of REFORM, FOSTOCK and DIESEL are column singletons, GASMKT is a
* ranged row, the balances are equalities, and several bounds are infinite.
NAME          REFINERY
ROWS
 N  COST
 N  VOLUME
 L  CRUDECAP
 E  NAPBAL
 E  GOBAL
 E  RESBAL
 E  REFBAL
 E  GREGBL
 E  GPRMBL
 G  PRMOCT
 G  REGOCT
 E  FOBAL
 L  REFCAP
 G  GASMKT
COLUMNS
    CRUDE1    COST      50             CRUDECAP  1
    CRUDE1    NAPBAL    0.25           GOBAL     0.35
    CRUDE1    RESBAL    0.35
    CRUDE2    COST      45             CRUDECAP  1
    CRUDE2    NAPBAL    0.3            GOBAL     0.3
    CRUDE2    RESBAL    0.35
    CRUDE3    COST      48             CRUDECAP  1
    CRUDE3    NAPBAL    0.2            GOBAL     0.4
    CRUDE3    RESBAL    0.35
    REFORM    COST      3              NAPBAL    -1
    REFORM    REFBAL    0.85           REFCAP    1
    NAP2REG   NAPBAL    -1             GREGBL    1
    NAP2REG   REGOCT    -3
    NAP2PRM   NAPBAL    -1             GPRMBL    1
    NAP2PRM   PRMOCT    -10
    REF2REG   REFBAL    -1             GREGBL    1
    REF2REG   REGOCT    12
    REF2PRM   REFBAL    -1             GPRMBL    1
    REF2PRM   PRMOCT    5
    GASREG    COST      -80            VOLUME    1
    GASREG    GREGBL    -1             GASMKT    1
    GASPRM    COST      -95            VOLUME    1
    GASPRM    GPRMBL    -1             GASMKT    1
    DIESEL    COST      -75            VOLUME    1
    DIESEL    GOBAL     -1
    GO2FO     GOBAL     -1             FOBAL     1
    RES2FO    RESBAL    -1             FOBAL     1
    FUELOIL   COST      -40            VOLUME    1
    FUELOIL   FOBAL     -1
    FOSTOCK   COST      -38            FOBAL     -1
RHS
    RHS       CRUDECAP  180            REFCAP    40
    RHS       GASMKT    40
RANGES
    RNG       GASMKT    50
BOUNDS
 UP BND       CRUDE1    100
 UP BND       CRUDE2    80
 FX BND       CRUDE3    20
 UP BND       REFORM    40
 PL BND       GASPRM
 UP BND       DIESEL    60
 UP BND       FUELOIL   50
 FR BND       FOSTOCK
ENDATA
