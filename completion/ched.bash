# bash completion for ched: the options of `ched FILE` and of `ched run`.
_ched() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local edit="--colour --reverse --no-border --bios --flow --window --mono --eol --encoding --classic --tab-width --tab-key --tabs-to-spaces --no-mouse --no-auto-indent --right-margin --indent-width --comment --esc-delay --help --version"
    local run="--name --option-word --corners --tail-hex --drive --current-drive --mono --memory --fault --keys --keys-file --screenshot --check --help"
    case $prev in
        --eol) COMPREPLY=($(compgen -W "lf crlf" -- "$cur")); return ;;
        --encoding) COMPREPLY=($(compgen -W "auto utf8 latin1 windows1252 cp437" -- "$cur")); return ;;
        --fault) COMPREPLY=($(compgen -W "open= read= create= find= attr= freespace=" -- "$cur")); compopt -o nospace; return ;;
        --keys-file|--screenshot) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    local options=$edit
    [[ " ${COMP_WORDS[*]:1:COMP_CWORD-1} " == *" run "* ]] && options=$run
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ $options == "$edit" ]]; then
        COMPREPLY=($(compgen -W "run" -- "$cur") $(compgen -f -- "$cur"))
    fi
}
complete -o filenames -F _ched ched
