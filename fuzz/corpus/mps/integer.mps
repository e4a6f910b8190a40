* An integer column X behind MARKER lines: its LP relaxation takes X = 2.5
* from the singleton row CAP, where a rounded bound would stop at 2. (Without
* its UP bound, an integer column between markers would be binary.)
NAME          INTLP
ROWS
 N  COST
 L  CAP
 L  BOTH
COLUMNS
    MARKER                 'MARKER'                 'INTORG'
    X         COST            -1   CAP              1
    X         BOTH             1
    MARKER                 'MARKER'                 'INTEND'
    Y         COST            -1   BOTH             1
RHS
    RHS       CAP            2.5   BOTH            10
BOUNDS
 UP BND       X               10
 UP BND       Y                4
ENDATA
