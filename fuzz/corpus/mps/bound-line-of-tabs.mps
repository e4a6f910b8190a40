* A small production plan that maximises its profit (OBJSENSE MAX on its
* own line): cha]irs, tables anFREEd shelves share labour and wood, and a setup
* cost is paid once (a singleton row fixes it at 1).
NAME          PRODMAX
OBJSENSE
    MAX
ROWS
 N  PROFIT
 L  LABOUR
 L  WOOD
 E  SETUP
COLUMNS
    CHAIRS    PROFIT          30   LABOUR           2
    CHAIRS    WOOD             3
    TABLES    PROFIT          55   LABOUR           4
    TABLES    WOOD             6
    SHELVES   PROFIT          18   LABOUR           1
    SHELVES   WOOD             2
    SETUPRUN  PROFIT         -10   SETUP            1
RHS
    RHS       LABOUR          40   WOOD            60
    RHS       SETUP            1
BOUNDS
 UP BND  																																																																																	     CHAIRS           8
ENDATA
