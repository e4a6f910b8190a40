# The benchmark's plots, from the CSV tables bench/run writes:
#   gnuplot -e "results='DIR'" bench/plots.gp
# DIR/netlib.csv and DIR/tiled.csv in, DIR/time_vs_nnz.png and
# DIR/netlib_nnz_left.png out.
set datafile separator ','
set terminal pngcairo size 1000,700 font ',11'
netlib = results.'/netlib.csv'
tiled = results.'/tiled.csv'

set output results.'/time_vs_nnz.png'
set title 'Presolve time against model size (median of the runs)'
set logscale xy
set xlabel 'nonzeros of the model'
set ylabel 'presolve time (ms)'
set format x '10^{%L}'
set format y '10^{%L}'
set grid
set key top left
plot netlib using 'nnz':'qz_ms' with points pt 7 ps 0.8 lc rgb '#1f77b4' title 'qzpresolve, Netlib', \
     netlib using 'nnz':'clp_ms' with points pt 5 ps 0.8 lc rgb '#d62728' title 'CLP presolve, Netlib', \
     tiled using 'nnz':'qz_ms' with linespoints pt 7 ps 1.3 lw 2 lc rgb '#1f77b4' title 'qzpresolve, tiled', \
     tiled using 'nnz':'clp_ms' with linespoints pt 5 ps 1.3 lw 2 lc rgb '#d62728' title 'CLP presolve, tiled'

set output results.'/netlib_nnz_left.png'
set terminal pngcairo size 1600,700 font ',10'
set title 'Nonzeros left by each presolve, as a share of the model''s nonzeros (Netlib)'
unset logscale
set format x '%g'
set format y '%g'
set xlabel ''
set ylabel 'nonzeros left / nonzeros of the model'
set yrange [0:1.15]
set style data histogram
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set boxwidth 0.9
set xtics rotate by -60 scale 0 font ',8'
set grid ytics
unset grid
set grid ytics
set key outside top center horizontal
plot netlib using (column('qz_nnz')/column('nnz')):xtic(2) title 'qzpresolve' lc rgb '#1f77b4', \
     '' using (column('clp_nnz')/column('nnz')) title 'CLP presolve' lc rgb '#d62728'
