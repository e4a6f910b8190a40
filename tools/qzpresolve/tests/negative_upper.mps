* An UP bound below 0 on a column without a lower bound: CoinMpsIO takes
* the lower bound as -infinity (other readers keep 0, and find the model
* infeasible); X = -2 at the optimum 4.
NAME          NEGUP
ROWS
 N  COST
 G  R1
COLUMNS
    X         COST         1.0   R1           1.0
    Y         COST         2.0   R1           1.0
RHS
    RHS       R1           1.0
BOUNDS
 UP BND       X           -2.0
ENDATA
