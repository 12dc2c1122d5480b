# Draws the figures of control_figures, 800 pixels wide, as PNG (for the
# README) and SVG (to scale).
# usage: gnuplot -e "figures='DIR'; plots='DIR'; formats='png svg'" control_plots.gp
set datafile separator ','
set encoding utf8
set grid lw 1 lc rgb '#dddddd'
set border lw 1.2
set key box opaque spacing 1.2 width 1
set style line 1 lw 2.5 lc rgb '#1b4f9c'
set style line 2 lw 2.5 lc rgb '#2a9d8f'
set style line 3 lw 2.5 lc rgb '#e9a23b'
set style line 4 lw 2.5 lc rgb '#d1495b'
set style line 5 lw 2.5 lc rgb '#6a2c70'
set style line 9 lw 1.5 dt 2 lc rgb '#888888'

set_terminal_size(t, name, w, h) = (t eq 'png') \
  ? sprintf("set terminal pngcairo size %d,%d font 'DejaVu Sans,11'; set output '%s/%s.png'", w, h, plots, name) \
  : sprintf("set terminal svg size %d,%d font 'DejaVu Sans,11' background '#ffffff'; set output '%s/%s.svg'", w, h, plots, name)
set_terminal(t, name) = set_terminal_size(t, name, 800, 520)

drive_title(d) = sprintf('Drive %d %%', d)
tone_title(t) = sprintf('Tone %d %%', t)
heat_title(h) = sprintf('Heat %d %%', h)

# Two panels on one input axis: the level, and how much of it is distortion.
# The legend sits in the upper panel and serves both.
do for [t in formats] {
  eval set_terminal_size(t, 'transfer', 800, 820)
  set multiplot
  set lmargin 11
  set rmargin 3
  set xrange [-60:6]
  set xtics 6
  set size 1, 0.56
  set origin 0, 0.44
  set title 'Output against input level, 1 kHz sine (Tone 50 %, Heat 50 %, Mix 100 %, Volume 100 %)' font ',11'
  set xlabel 'Input level (dBFS, sine peak)'
  set ylabel 'Output level (dBFS, RMS as a sine)'
  set yrange [-60:6]
  set ytics 6
  set key bottom right
  plot for [i=0:4] figures.'/transfer.csv' using 1:(column(i+2)) with lines ls (i+1) title drive_title(25*i), \
       x with lines ls 9 title 'Output = input'
  set size 1, 0.44
  set origin 0, 0
  set title 'Harmonic distortion against input level, same settings' font ',11'
  set ylabel 'THD (% of the fundamental)'
  set yrange [0:*]
  set autoscale ymax
  set ytics auto
  unset key
  plot for [i=0:4] figures.'/transfer.csv' using 1:(column(i+7)) with lines ls (i+1) notitle
  unset multiplot
  unset output
  set lmargin -1
  set rmargin -1
  set size 1, 1
  set origin 0, 0
  set key
}

do for [t in formats] {
  eval set_terminal(t, 'tone')
  set title 'Tone: small-signal frequency response (Drive 50 %, Heat 50 %, Mix 100 %, Volume 100 %)' font ',11'
  set xlabel 'Frequency (Hz)'
  set ylabel 'Gain (dB)'
  set logscale x 10
  set xrange [20:20000]
  set yrange [*:*]
  set autoscale y
  set xtics ('20' 20, '50' 50, '100' 100, '200' 200, '500' 500, '1k' 1000, '2k' 2000, '5k' 5000, '10k' 10000, '20k' 20000)
  set ytics 5
  set key bottom center
  plot for [i=0:4] figures.'/tone.csv' using 1:(column(i+2)) with lines ls (i+1) title tone_title(25*i)
  unset output
}

do for [t in formats] {
  eval set_terminal(t, 'heat')
  set title 'Heat: harmonics of a 220 Hz sine at −1 dBFS (Drive 50 %, Tone 50 %, Mix 100 %, Volume 100 %)' font ',11'
  set xlabel 'Frequency (Hz)'
  set ylabel 'Level (dBFS)'
  unset logscale x
  set xrange [0:2860]
  set yrange [-70:5]
  set xtics 220
  set ytics 10
  set style fill solid 0.85 noborder
  set key top right
  # Bars rise from the bottom of the scale, three to a harmonic.
  floor = -70
  plot for [i=0:2] figures.'/heat.csv' \
    using ($2 + (i - 1) * 60):((column(i+3) + floor) / 2):(27):((column(i+3) - floor) / 2) \
    with boxxyerror ls (i+1) title heat_title(50*i)
  unset output
}
