* Presolve leaves nothing of this model when it may tighten bounds (the
* singleton row becomes X's upper bound, and X is fixed there by its cost).
* The right-hand side on the objective row is a constant of -3.
NAME          EMPTIED
ROWS
 N  OBJ
 L  R1
COLUMNS
    X         OBJ             -1   R1               1
RHS
    RHS       R1               4   OBJ              3
ENDATA
