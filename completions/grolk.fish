# fish completion for grolk: its options, and what their values are.
complete -c grolk -f
complete -c grolk -s s -l speed -x -d 'Reading speed of the first pass, 1 (fastest) to 600 (slowest)'
complete -c grolk -l seed -x -d 'Read the time of day as seconds since midnight (0 to 86399.99)'
complete -c grolk -s p -l print -d 'Write one stanza to standard output and exit'
complete -c grolk -s n -l lines -x -d 'With --print: how many poem lines (1 to 2147483647)'
complete -c grolk -s h -l help -d 'Show the help and exit'
complete -c grolk -s V -l version -d 'Show the version and exit'
