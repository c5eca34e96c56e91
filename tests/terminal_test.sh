#!/usr/bin/env bash
# ched in a real terminal: runs it in tmux, types at it, and checks what it saved.
# Usage: terminal_test.sh PATH-TO-CHED
set -u
export LC_ALL=C.UTF-8
ched=$(realpath "$1")
work=$(mktemp -d)
chmod 755 "$work"
# No user's settings file: one asking for the classic start, which most of these were written for.
mkdir -p "$work/classic/ched"
echo 'start = "classic"' > "$work/classic/ched/settings.toml"
export XDG_CONFIG_HOME=$work/classic
socket="ched-test-$$"
passed=0
failed=0

tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tm kill-server >/dev/null 2>&1; rm -rf "$work"; }
trap cleanup EXIT

check() {  # what, got, expected
    if [ "$2" == "$3" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAIL: %s\n  expected: %q\n  got:      %q\n' "$1" "$3" "$2"
    fi
}

screen() { tm capture-pane -p -t ed; }
row() {  # the first n characters of screen row r: row r n
    local line
    line=$(screen | sed -n "${1}p")
    echo "${line:0:$2}"
}

wait_for() {  # text on the screen, within 10 seconds
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    printf 'timed out waiting for %s; the screen:\n' "$1"
    screen
    return 1
}

# Starts a command in a fresh pane, 80 x 25 unless given; its exit status goes
# to a file, since tmux may be slow to collect it.
start() {
    tm kill-server >/dev/null 2>&1
    rm -f "$work/status"
    tm new-session -d -s ed -x "${2:-80}" -y "${3:-25}"
    tm respawn-pane -k -t ed "sh -c '$1; echo \$? > $work/status.new; mv $work/status.new $work/status'"
}

# Waits for the command to end and prints its exit status.
exit_status() {
    for _ in $(seq 100); do
        if [ -f "$work/status" ]; then
            cat "$work/status"
            return
        fi
        sleep 0.1
    done
    echo "still running"
}

# The process id of the command running in the pane.
command_pid() { pgrep -P "$(tm display -p -t ed '#{pane_pid}')"; }

keys() { tm send-keys -t ed "$@"; sleep 0.15; }
text() { tm send-keys -t ed -l "$1"; sleep 0.15; }

# 1. Open a file, see it framed, type, use an Alt key, a Ctrl-arrow and F-keys, file it.
printf 'first line\nsecond line\n' > "$work/notes.txt"
start "$ched $work/notes.txt"
wait_for 'START' && {
    check "top border" "$(row 1 3)" "╔══"
    check "first line shown" "$(row 3 11)" "║first line"
    keys Escape; keys End; text ' more'; keys Down Home C-Right; text 'X'; keys M-x Enter; text 'new'
    keys F9
    check "exit status after F9" "$(exit_status)" 0
    check "saved bytes" "$(od -An -c "$work/notes.txt" | tr -s ' ')" \
        "$(printf 'first line more\nsecond Xine\n    new\n' | od -An -c | tr -s ' ')"
}

# 2. CR LF line ends are kept.
printf 'a\r\nb\r\n' > "$work/dos.txt"
start "$ched $work/dos.txt"
wait_for 'START' && {
    keys Escape; text 'z'; keys F9
    check "crlf exit" "$(exit_status)" 0
    check "crlf kept" "$(od -An -c "$work/dos.txt" | tr -s ' ')" "$(printf 'a   z\r\nb\r\n' | od -An -c | tr -s ' ')"
}

# 3. UTF-8 é and ─ are shown and come back as UTF-8.
printf 'caf\xc3\xa9 \xe2\x94\x80\n' > "$work/utf.txt"
start "$ched $work/utf.txt"
wait_for 'START' && {
    check "utf-8 shown" "$(row 3 7)" "║café ─"
    keys Escape; text 'x'; keys F9
    check "utf-8 exit" "$(exit_status)" 0
    check "utf-8 round trip" "$(cat "$work/utf.txt")" "$(printf 'caf\xc3\xa9x\xe2\x94\x80')"
}

# 4. Saving through a symbolic link updates the file it names and keeps the link.
printf 'linked\n' > "$work/real.txt"
ln -s real.txt "$work/link.txt"
start "$ched $work/link.txt"
wait_for 'START' && {
    keys Escape; text '!'; keys F9
    check "link exit" "$(exit_status)" 0
    check "link kept" "$(readlink "$work/link.txt")" "real.txt"
    check "link target saved" "$(cat "$work/real.txt")" "link!d"
}

# 5. F4 on an unchanged file writes nothing.
printf 'same\n' > "$work/quit.txt"
touch -d '2001-01-01' "$work/quit.txt"
start "$ched $work/quit.txt"
wait_for 'START' && {
    keys F4
    check "quit exit" "$(exit_status)" 0
    check "quit leaves the file" "$(stat -c %Y "$work/quit.txt")" "$(date -d '2001-01-01' +%s)"
}

# 6. SIGHUP while editing: the text as it stood goes to FILE.save, FILE is untouched.
printf 'keep\n' > "$work/hup.txt"
start "$ched $work/hup.txt"
wait_for 'START' && {
    keys Escape; text 'x'
    kill -HUP "$(command_pid)"
    check "hup exit" "$(exit_status)" 1
    check "hup leaves the file" "$(cat "$work/hup.txt")" "keep"
    check "hup saves beside it" "$(cat "$work/hup.txt.save")" "keepx"
}

# 7. A window that leaves part of the screen free gets a title row; a terminal
#    too small for the screen shows the part that holds the cursor, arrows on
#    the edges that hide more, and growing it back shows the whole screen.
printf 'x\n' > "$work/small.txt"
start "$ched --window 3,1,25,80 $work/small.txt"
wait_for 'START' && {
    check "title row" "$(row 1 80 | grep -c 'small.txt    F1 help   F9 save   F4 quit')" 1
    tm resize-window -t ed -x 50 -y 20
    wait_for '→' && check "too small" "$(screen | grep -c '↑↑↑')" 1
    tm resize-window -t ed -x 80 -y 25
    wait_for 'F9 save   F4 quit' && check "resized back" "$(screen | grep -c '[→↑]')" 0
    keys F4
    check "small exit" "$(exit_status)" 0
}

# 8. Characters code page 437 lacks: shown as themselves, a wide one as a
# narrow stand-in (named on the message row with the cursor on it), saved back as they were.
printf 'smile \xf0\x9f\x98\x80 \xc3\xa9 \xe2\x82\xac\n' > "$work/emoji.txt"
start "$ched $work/emoji.txt"
wait_for 'START' && {
    check "emoji shown as a stand-in" "$(screen | grep -c 'smile ▯ é €')" 1
    keys Escape; keys Right Right  # from column 5, where the command row leaves the cursor, onto the emoji
    wait_for 'is U+1F600, a wide character'
    check "stand-in named at the cursor" "$?" 0
    keys End; text '!'; keys F9
    check "emoji exit" "$(exit_status)" 0
    check "emoji kept" "$(cat "$work/emoji.txt")" "$(printf 'smile \xf0\x9f\x98\x80 \xc3\xa9 \xe2\x82\xac!')"
}

# 9. A directory that cannot be written is refused before editing (run as nobody when root).
mkdir "$work/locked"
printf 'locked\n' > "$work/locked/f.txt"
chmod 666 "$work/locked/f.txt"
chmod 555 "$work/locked"
as_user=()
[ "$(id -u)" == 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
out=$("${as_user[@]}" "$ched" "$work/locked/f.txt" 2>&1 < /dev/null)
check "locked refused" "$?" 1
check "locked message" "$(echo "$out" | grep -c 'directory cannot be written')" 1

# 10. As git's editor: F9 gives git the message.
if command -v git > /dev/null; then
    git init -q "$work/repo"
    git -C "$work/repo" -c user.name=t -c user.email=t@t commit -q --allow-empty -m first
    start "cd $work/repo && EDITOR=$ched git -c user.name=t -c user.email=t@t commit -q --allow-empty"
    wait_for 'START' && {
        keys Escape; text 'Second commit'; keys F9
        check "git exit" "$(exit_status)" 0
        check "git message" "$(git -C "$work/repo" log -1 --format=%B | tr -d ' ')" "Secondcommit"
    }
fi

# 11. Ctrl-C on a changed text asks first, as F4 does; n goes on editing.
printf 'ask\n' > "$work/ask.txt"
start "$ched $work/ask.txt"
wait_for 'START' && {
    keys Escape; text 'x'; keys C-c
    wait_for 'Are you sure? (y/n)' && check "ctrl-c asks" ok ok
    text 'n'; keys F9
    check "ctrl-c exit" "$(exit_status)" 0
    check "ctrl-c kept the text" "$(cat "$work/ask.txt")" "ask x"
}

# 12. A flood of Esc bytes is taken one key at a time; the editor lives on.
printf 'flood\n' > "$work/flood.txt"
head -c 48000 /dev/zero | tr '\0' '\033' > "$work/escs"
start "$ched $work/flood.txt"
wait_for 'START' && {
    tm load-buffer -b escs "$work/escs"
    tm paste-buffer -d -b escs -t ed
    sleep 1
    keys F4
    check "esc flood exit" "$(exit_status)" 0
    check "esc flood left the file" "$(cat "$work/flood.txt")" "flood"
}

# 13. A terminal too small for the least window is refused at the start; one
#     that shrinks while editing still shows F4's question and takes its answer.
printf 'tiny\n' > "$work/tiny.txt"
start "$ched $work/tiny.txt" 19 5
check "tiny refused" "$(exit_status)" 1
check "tiny left the file" "$(cat "$work/tiny.txt")" "tiny"
start "$ched $work/tiny.txt"
wait_for 'START' && {
    keys Escape; text 'x'
    tm resize-window -t ed -x 70 -y 20
    wait_for '→' && { keys F4; wait_for 'Are you sure? (y/n)' && check "tiny question" ok ok; }
    text 'y'
    check "tiny F4 exit" "$(exit_status)" 0
    check "tiny F4 kept the file" "$(cat "$work/tiny.txt")" "tiny"
}

# 14. A larger terminal centres the screen; the rows around it name the file,
#     show a change, and remind of the keys.
printf 'big\n' > "$work/wide.txt"
start "$ched $work/wide.txt" 120 40
wait_for 'START' && {
    check "centred" "$(row 8 23)" "                    ╔══"
    keys Escape; text 'x'
    wait_for '[changed]' && check "title above" "$(row 7 40 | grep -c 'wide.txt  \[changed\]')" 1
    check "keys below" "$(row 33 120 | grep -c 'F1 help  F9 save, end  Ctrl-S save  F4 quit  Esc command row  Ctrl-G go to line')" 1
    keys F9
    check "wide exit" "$(exit_status)" 0
}

# 15. Without UTF-8 in the locale the border is drawn with the terminal's line
#     characters (tmux's capture shows them as the letters that select them).
printf 'plain\n' > "$work/plain.txt"
start "LC_ALL=C $ched $work/plain.txt"
wait_for 'START' && {
    check "line drawing in the C locale" "$(row 1 3)" "lqq"
    keys F4
    check "C locale exit" "$(exit_status)" 0
}

# 16. é typed in graphic mode is saved as UTF-8, and so is a character code page 437 lacks.
printf 'ascii\n' > "$work/typed.txt"
start "$ched $work/typed.txt"
wait_for 'START' && {
    keys Escape; keys End; keys M-g; text 'é€'; keys F9
    check "typed exit" "$(exit_status)" 0
    check "typed é and € saved as UTF-8" "$(cat "$work/typed.txt")" "asciié€"
}

# 17. Smaller terminals get a smaller window, shown whole: its border's last row
#     is the terminal's last, and the text is edited and saved.
for size in "80 24" "60 20"; do
    set -- $size
    printf 'fits\n' > "$work/fits.txt"
    start "$ched $work/fits.txt" "$1" "$2"
    wait_for 'START' && {
        check "$size: bottom border on the last row" "$(row "$2" 1)" "╚"
        top=$(row 1 "$1")
        check "$size: right border in the last column" "${top: -1}" "╗"
        keys Escape; keys End; text ' ok'; keys F9
        check "$size: exit" "$(exit_status)" 0
        check "$size: saved" "$(tr -d ' ' < "$work/fits.txt")" "fitsok"
    }
done

# 18. +LINE, before or after the file, counts the file's lines (a long line
#     counts once); a number past the end starts on the last line.
long=$(printf 'word %.0s' $(seq 40))
for case in "+3 FILE|targXt|after" "FILE +3|targXt|after" "+99 FILE|target|afteX"; do
    IFS='|' read -r args third fourth <<< "$case"
    printf 'short\n%s\ntarget\nafter\n' "$long" > "$work/lines.txt"
    start "$ched ${args/FILE/$work/lines.txt}"
    wait_for 'START' && {
        text 'X'; keys F9
        check "$args: exit" "$(exit_status)" 0
        check "$args: typed on the line" "$(sed -n 3,4p "$work/lines.txt" | tr '\n' ' ')" "$third $fourth "
    }
done

# 19. é and ß typed outside graphic mode reach the text, saved as UTF-8, and
#     graphic mode is still off afterwards (no G among the status letters).
printf 'ascii\n' > "$work/accents.txt"
start "$ched $work/accents.txt"
wait_for 'START' && {
    keys Escape; keys End; text 'éß'
    check "graphic mode still off" "$(row 24 80 | grep -c G)" 0
    keys F9
    check "accents exit" "$(exit_status)" 0
    check "accents saved as UTF-8" "$(cat "$work/accents.txt")" "asciiéß"
}

# 20. A bracketed paste of three lines with a tab, in overwrite mode with Enter
#     only moving down, goes in as new lines: the lines below stay, and so do the modes.
printf 'one\ntwo\nthree\n' > "$work/paste.txt"
printf 'a\tb\nc\nd\n' > "$work/pasted"
start "$ched $work/paste.txt"
wait_for 'START' && {
    keys Escape; keys Down
    modes=$(row 23 80)
    tm load-buffer -b pasted "$work/pasted"
    tm paste-buffer -p -d -b pasted -t ed
    wait_for "║d " && check "paste keeps the modes" "$(row 23 72)" "${modes:0:72}"
    check "paste shows no message" "$(row 24 20)" "║FNs: 1H 2I 4Q 5D 9F"
    keys F9
    check "paste exit" "$(exit_status)" 0
    check "pasted lines before the cursor's" "$(sed 's/\t/ /g' "$work/paste.txt" | tr -s ' ' | tr '\n' '|')" \
        "one|a b|c|d|two|three|"
}

# 21. A settings file can begin the classic start in insert mode on the text; a bad line in it is
#     named by its number (on the screen and after), the rest taken as default.
mkdir -p "$work/config/ched"
for case in 'good|classic = true\n[start]\ninsert = true\non-text = true\n|X|abcdXefg|' \
            'bad|flow = 2\ncolr = 1\nstart = "classic"\n|Escape X|abcdXfg|ched: settings.toml:2: unknown setting colr'; do
    IFS='|' read -r name settings typed saved errors <<< "$case"
    printf "$settings" > "$work/config/ched/settings.toml"
    printf 'abcdefg\n' > "$work/set.txt"
    start "XDG_CONFIG_HOME=$work/config $ched $work/set.txt 2> $work/errors"
    wait_for 'START' && {
        check "$name settings: shown" "$(screen | grep -c 'settings.toml:2: unknown setting colr')" "$([ -n "$errors" ] && echo 1 || echo 0)"
        for key in $typed; do if [ ${#key} == 1 ]; then text "$key"; else keys "$key"; fi; done
        keys F9
        check "$name settings: exit" "$(exit_status)" 0
        check "$name settings: saved" "$(cat "$work/set.txt")" "$saved"
        check "$name settings: reported" "$(cat "$work/errors")" "$errors"
    }
done

# 22. The shipped example's start section: on the text, inserting at column 1,
#     Enter splitting the line at the cursor.
cp "$(dirname "$0")/../docs/example/settings.toml" "$work/config/ched/settings.toml"
printf 'old\n' > "$work/modern.txt"
start "XDG_CONFIG_HOME=$work/config $ched $work/modern.txt 2> $work/errors"
wait_for 'START' && {
    text 'ab'; keys Enter; text 'c'; keys F9
    check "modern exit" "$(exit_status)" 0
    check "modern: typed as in other editors" "$(cat "$work/modern.txt")" "$(printf 'ab\ncold')"
    check "modern: the example has no bad line" "$(cat "$work/errors")" ""
}

# 23. The ready start shows a long line's rows as a paragraph's after every
#     key: words typed at its start push the rest on, row by row, no word
#     left alone on a row; Backspace pulls them back; Enter on a row's first
#     column leaves no empty row; undo takes the deletion back, then the
#     typing with its rows; every byte
#     saved is the file's or typed.
paragraph='Paragraphs on screen are laid out at blanks when the file is loaded, so that a word that fits on a row is never cut across two rows of the window.'
printf '%s\nshort line\n' "$paragraph" > "$work/para.txt"
mkdir -p "$work/none"
start "XDG_CONFIG_HOME=$work/none $ched $work/para.txt"
wait_for 'START' && {
    text 'Hello there, '
    check "paragraph: typed words push the rest on" "$(row 3 79)$(row 4 79)" \
        "║Hello there, Paragraphs on screen are laid out at blanks when the file is     ║loaded, so that a word that fits on a row is never cut across two rows of the "
    check "paragraph: the cursor stays after the typed words" "$(tm display -p -t ed '#{cursor_x} #{cursor_y}')" "14 2"
    keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace
    check "paragraph: Backspace pulls words back" "$(row 3 79)" \
        "║Hello Paragraphs on screen are laid out at blanks when the file is loaded, so "
    keys C-z C-z
    check "paragraph: two undos" "$(row 3 79)" \
        "║Paragraphs on screen are laid out at blanks when the file is loaded, so that a"
    text 'Hi, '; keys Down Home Enter
    check "paragraph: Enter at a row's start leaves no empty row" "$(row 4 20)" "║that a word that fi"
    keys F9
    check "paragraph: exit" "$(exit_status)" 0
    check "paragraph: saved" "$(cat "$work/para.txt")" \
        "$(printf 'Hi, Paragraphs on screen are laid out at blanks when the file is loaded, so \nthat a word that fits on a row is never cut across two rows of the window.\nshort line')"
}

echo "$passed passed, $failed failed"
[ "$failed" == 0 ]
