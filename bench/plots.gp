# The benchmark's plots, from the CSV tables bench/run writes:
#   gnuplot -e "results='DIR'" bench/plots.gp
# DIR/netlib.csv, DIR/tiled.csv and DIR/whole_solve.csv (bench/targets) in;
# DIR/time_vs_nnz.png, DIR/netlib_nnz_left.png and DIR/whole_solve.png out.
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

set output results.'/whole_solve.png'
set terminal pngcairo size 1400,700 font ',10'
set title 'Whole solve: CLP alone, qzpresolve + CLP + postsolve, and CLP''s own presolve + solve + postsolve (20 largest Netlib models, solved tiled models)'
set logscale y
set format y '10^{%L}'
set ylabel 'time (ms, median of the runs)'
set yrange [*:*]
set key outside top center horizontal
plot results.'/whole_solve.csv' using 'clp_original_ms':xtic(1) title 'CLP on the original LP' lc rgb '#7f7f7f', \
     '' using 'qz_round_trip_ms' title 'qzpresolve + CLP + postsolve' lc rgb '#1f77b4', \
     '' using 'clp_round_trip_ms' title 'CLP presolve + solve + postsolve' lc rgb '#d62728'
