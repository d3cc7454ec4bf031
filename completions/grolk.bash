# bash completion for grolk: its short and long options, and nothing after those that take a number.
_grolk() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]}
  case $previous in
    -s | --speed | --seed | -n | --lines) return ;;
  esac
  case $current in
    --*=*) ;;
    -*) mapfile -t COMPREPLY < <(compgen -W '-s -p -n -h -V
          --speed --seed --print --lines --help --version' -- "$current") ;;
  esac
}
complete -F _grolk grolk
