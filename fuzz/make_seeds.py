#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/TARGET/) and their
dictionaries, in the byte layouts the targets read (see each target's opening
comment). Run it again after changing a layout or adding a seed."""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))

# The keys a session byte can pick, in the order the target lists them: the key
# table, then F4, F9, Ctrl-Break and Ctrl-D, then the ready start's word
# deletions and Ctrl-R.
PICKABLE = ["Ctrl-Home", "Ctrl-End", "Up", "Down", "Alt-W", "Ctrl-PgUp", "Ctrl-Left", "Ins", "Alt-X", "Alt-E", "F1",
            "F3", "F6", "Ctrl-Right", "Alt-G", "End", "Right", "Left", "PgUp", "Home", "PgDn", "Backspace", "Ctrl-PgDn",
            "Del", "Enter", "Shift-Tab", "Tab", "F8", "Esc", "F10", "Ctrl-P", "Alt-M", "Alt-C", "Alt-L", "Alt-D", "F2",
            "F7", "F5", "Alt-P", "Alt-S", "Alt-T", "Alt-U", "Alt-R", "Alt-I", "Alt-A", "Alt-J", "Alt-V",
            "F4", "F9", "Ctrl-Break", "Ctrl-D", "Ctrl-Backspace", "Ctrl-Del", "Ctrl-R"]


def key_byte(name):
    i = PICKABLE.index(name)
    return i if i < 0x20 else i + 3 * len(PICKABLE)  # a byte that is neither printable nor 0x80 or 0x81


def keys(script):
    """A key script: names separated by blanks, "text" typed, #NN a character code."""
    out = bytearray()
    for token in script.split(" "):
        if token.startswith('"'):
            out += token.strip('"').replace("_", " ").encode()
        elif token.startswith("#"):
            out += bytes([0x80, int(token[1:], 16)])
        elif token:
            name, _, times = token.partition("*")
            out += bytes([key_byte(name)]) * int(times or 1)
    return bytes(out)


def escaped(text):
    return text.replace(b"\\", b"\\\\") + b"\\E"


def session(text, script, window=(1, 1, 25, 80), option=0x0700):
    top, left, bottom, right = window
    ends = bytes([option & 0xFF, option >> 8, right - left, bottom - top, left - 1, top - 1])
    return escaped(text) + keys(script) + ends


def startup(name, option=0x0700, corners=(101, 2580), memory=0, end=1, fault=None, cell=(0x0900, 0x0010)):
    words = [option, corners[0], corners[1], cell[0], cell[1]]
    tail = name + b"\0" + b"".join(w.to_bytes(2, "little") for w in words)
    call, code = fault if fault else (-1, 0)
    return tail + bytes([code, call + 1, end, memory])


def text(file, encoding=0, locale=1, eol=0, option=0, window=0, tabs=0):
    """encoding: 0 cp437, 1 utf8, 2 latin1, 3 auto; tabs: 1 gives tabs as blanks."""
    return file + bytes([window, option, eol, locale, tabs, encoding])


LINES = b"first line of the text\r\n\tan indented line\r\nword word word word\r\n\r\nlast line\r\n"
LONG = b"".join(b"line %d with a few words in it\r\n" % n for n in range(200))

SESSION = {
    "movement": session(LINES, "Down*3 End Left*2 Home Right*5 Ctrl-Right Ctrl-Left Up PgDn PgUp Ctrl-End Ctrl-Home "
                               "Tab Tab Shift-Tab Ctrl-PgDn Ctrl-PgUp"),
    "typing": session(LINES, '"overwrite" Ins "inserted_text" Backspace*3 Del Alt-E F6 Alt-G #B3 #01 Alt-G Alt-W '
                             '"a_long_sentence_that_runs_past_the_right_margin_of_the_window_and_wraps_round" Ins'),
    "lines": session(LINES, "Down F2 \"x\" Alt-I \"y\" Alt-A \"z\" F7 F5 Alt-X Enter Enter F3 Enter"),
    "command": session(LONG, 'Esc "/words" F10 F10 Enter Esc Esc "-/line_1" F10 Esc "25" F10 Esc "-10" F10 PgDn Esc F10'),
    "tabs": session(LINES, 'F8 "L___T___T_______R" Enter Tab Tab F8 Left Right Del Esc'),
    "blocks": session(LINES, "Alt-L Down Down Alt-L Alt-C Down*4 Alt-M Alt-S Alt-T Alt-R Alt-J Alt-V Alt-U Alt-L Alt-D"),
    "paging": session(LONG, 'Down*3 Alt-P Ctrl-P "10" Enter Ctrl-P Ctrl-D Ctrl-P "0" Left Right "5" Esc Down*3 F5 "x"'),
    "help": session(LINES, "F1 Down*50 Up*3 Esc F1 Ctrl-Break"),
    "ready-keys": session(LINES, "Down End Ctrl-Backspace Home Ctrl-Del Ctrl-R Down*2 Ctrl-R Ctrl-R \"x\" Tab End Left"),
    "quit-asks": session(LINES, '"x" F4 "n" F4 "y"'),
    "break": session(LINES, '"x" Ctrl-Break'),
    "page-marks-in-text": session(b"before\r\n\x0c\x07\r\nafter\r\n\x0c\r\n\x1a\x1a", "Down Down \"x\" F5 Down F9"),
    "smallest-window": session(LINES, "Down*6 PgDn \"typing_in_a_narrow_window\" F8 Enter Esc \"/x\" F10", (1, 1, 6, 20)),
    "corner-window": session(LONG, "Ctrl-PgDn Up Alt-I \"x\" F1 Esc", (20, 61, 25, 80), 0x1701),
    "no-border-flow": session(LINES, "Alt-L Alt-R \"flowed_text\" F9", (2, 3, 24, 78), 0x0709),
    "empty-text": session(b"", "\"new\" Enter \"lines\" F5 F5 Alt-D Ins"),
    "buffer-too-small": session(b"\n" * 3100, "F9", (1, 1, 25, 20)),
    "typed-near-tabs": session(b"\tab\r\nabcdef\tx\r\nabcdefg\ty\r\nabcdefgh\tz\r\nab\tcd\tef\r\n",
                               'Esc Ins Right*3 "Z" Down Home Right*6 Del Down Right "y" Ins Down Home Right*8 '
                               'Backspace Enter Down Right*3 "Z" Right*2 Del'),
    "long-line-rows": session(b"first\r\n" + b" ".join(b"word%d" % n for n in range(40)) + b"\r\n\r\nA\r\nB\r\n",
                              'Esc Down Right*9 "typed_in" Ins Down "x" Up Alt-L Alt-R Down Alt-L Alt-J'),
    "typed-near-tabs-narrow": session(b"\t\tq\r\nab\tcd\r\n", 'Esc Right "x" Del Down Right*2 Backspace "q"'),
    "typed-before-its-twin": session(b"    Helo world\r\n    a b\r\n    aaa\r\n",
                                     'Esc Ins Home Right*2 "l" Down Home Right "_" Down Home "a"'),
    # Inputs long runs found, as they found them.
    "flowed-mark-line-end": bytes.fromhex(
        "6669727374206c696e652031393920776974682061206665772077650d0a0c070d0a61667465720cc20c0d0a1a1a5c450303666972"
        "73740000007c65206f662074686520746578740d0409616e20694e64656578be03c90007bb006520746861742072756e7320706173"
        "20696e6e650d0a5c4503030303030314747970696e672069636e2061726420776f72640d0a0d0a6c617374206c696e650d0a5c4503"
        "ca03030f11111310101010100d06021412010000071a1a054f1916180000"),
    "form-feed-last-line": bytes.fromhex("660c5c4500115c7ef8057d5e7f00"),
    "justified-line-gains-blanks": bytes.fromhex("2048656f20776f7246495c451c076c28ed682074f9000065f90000"),
    "pushed-off-blank-before-a-copied-row": bytes.fromhex("20615c451c07611320202020204e7063313150726f6772616d45bab9141414141400"),
    "row-end-before-a-tab-reformatted": bytes.fromhex(
        "66697273740d0a776f7241643020776f72643120d06f72643220776f72643320776f72643420776f72643520776f72643620776f5164"
        "3720776f72643820776f72643920776f7264313020776f726431317264323820776f7264323920776f729964333020776fd172643331"
        "20776f7264333220096f7264334120776f7264333420776f7264333572647320776f729964333020776fd17264333120776f72643332"
        "20096f7264334120776f7264333420776f7264333572647320696e2069740d0a696e2069740d0a6c696e652031333320776974682061"
        "2066657720776f410d0a420d0a5c451c03101010101010101010747970656420696e07037802c3cc03c3cf00074f180000"),
    "page-mark-before-a-tab-line": bytes.fromhex(
        "6669727374206c696e65206f662074686520746578740d0a09616e20696e64656e746564206c696e650d0a776f726420776f72642077"
        "6f726420776f0d0a0c070c5c4500fffffffffffffeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
        "ffffffffffffffffffffffffffffffffffff610007161800007061206f66207468652077696e646f7720616e6420707261737720726f"
        "756e640700074f180000"),
    "tab-on-a-row-made-a-line": bytes.fromhex(
        "0961620d0a61626364656609790d0a613d62ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
        "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
        "ffffff636465666709790d0a6162636465666768097a0d0a61620963640965660d0a5c451c0710000000000000001200000000000000"
        "0000000000000010105a0313101010101010170310790703131010101010101010c61518ffffffffffffffffffffffffffffffffffff"
        "ffffffff03000000ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff2fffffffffffffffffffffffffff"
        "ffffffffffffff04ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
        "031010105a10101700074f180000"),
    "ctrl-z-after-lines-keys-made": bytes.fromhex(
        "6669727374206c696e65206f66207468651a1a5c0000608001c6ae200000007c65206f662074686520ffffffffffffffffffffffffff"
        "0100000000000000ffffffffffffffffffffffffff41ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
        "ffffffffffffffffffffffffffff0303030303030303030303030303030303030303030303038303030302031c000000000000000000"
        "000000000000000000000000000000000000000000000303030303030303030303030303030303030303030303030303830303030203"
        "1c000000000000000000000000000000000000000000000000000000000000000000000000000000f7004d0000000000000000010000"
        "010000000000000000000000000a020302ca00074f380000"),
    "mark-and-form-feed-last-line": session(b"\r\n\x0c\x07\x0c", 'Ctrl-Home "a"', (1, 1, 25, 23)),
    "form-feed-line-after-indent": bytes.fromhex("0d0a09616e20696e64656e740c075c761c2f040713050000"),
    "form-feed-cut-from-its-line": bytes.fromhex("0d0a09616e20696e64656e746e6577180c075c761c2f040713050000"),
    "mark-text-cut-by-a-row-end": bytes.fromhex(
        "666c696e65206f66207441686520746578740d0a09616e20696e64656e746564206c696e650d0a776f7264206577186c696e65203138"
        "39207769746820612066657720776f72647320696e206974202020202020202020202020202020202020202020202020202020202020"
        "2020200c07776f726415776f726420776f72640d0a0d0a6c617374206c696e650d0a5c451b4c20202054202020542020202020202052"
        "181a1a1b181017170069727374206c696e65878787878787878787878787878787878787878787878787878787878787878787878787"
        "878787878787878787206f66207468652074f978740d0a0961202052181a1a1b181017170069727374206c696e658787878787878787"
        "87878787878787878787878787878787878787878787878787878787878787878787878787206f666e20696e64656e746564206c696e"
        "650d0a776f726420776f726420776f726420776f72baffffffffffff7f640d0a0d0a6c617374206c696e65810a5c451b4c2020203839"
        "2020540720202020202052181a1a1b111017170000001c00074f180000"),
    "copied-line-beside-its-original": bytes.fromhex(
        "660c5cc4ffee0220202020096e20696e64656e746564206c69909a202020202020202020202020202020202020200303bab903030303"
        "1fc0c1c3c6c7e2babb03bab90303031fc0c1c3c6c7c22720202554202020202020dddddddddddddddddd4b4b4b4b4b4b4b4b4b4b4b4b"
        "2020c3c4c4c4c4c4c420454effc7c2babb5e7fd10000074f380000"),
}

STARTUP = {
    "file": startup(b"FILE.TXT"),
    "empty": startup(b"EMPTY.TXT", end=0),
    "too-big": startup(b"BIG.TXT"),
    "directory": startup(b"SUB"),
    "new": startup(b"NEW.TXT"),
    "no-name": startup(b""),
    "blank-name": startup(b"   ", end=2),
    "blanks-inside": startup(b"FI LE.TXT"),
    "drive": startup(b"C:FILE.TXT"),
    "bad-drive": startup(b"Q:FILE.TXT"),
    "bad-window": startup(b"FILE.TXT", corners=(101, 520)),
    "no-border-colour": startup(b"FILE.TXT", option=0x1F01, corners=(305, 1460)),
    "little-memory": startup(b"FILE.TXT", memory=2),
    "open-fails": startup(b"FILE.TXT", fault=(0, 5)),
    "create-fails": startup(b"NEW.TXT", fault=(2, 3)),
    "freespace-fails": startup(b"FILE.TXT", fault=(5, 0xFF)),
    "no-cell": b"N" * 127 + bytes([0, 0, 1, 0]),
}

SEQUENCES = {
    "up": "\x1b[A", "ctrl-right": "\x1b[1;5C", "alt-left": "\x1b[1;3D", "pgdn": "\x1b[6~", "ctrl-pgup": "\x1b[5;5~",
    "f1-ss3": "\x1bOP", "f5": "\x1b[15~", "f10": "\x1b[21~", "shift-f3": "\x1b[1;2R", "linux-f2": "\x1b[[B",
    "home-ss3": "\x1bOH", "rxvt-ctrl-up": "\x1bOa", "rxvt-ctrl-home": "\x1b[7^", "back-tab": "\x1b[Z",
    "mok-ctrl-tab": "\x1b[27;5;9~", "kitty-alt-a": "\x1b[97;3u", "kitty-sub": "\x1b[97:65;5u", "alt-x": "\x1bx",
    "esc-esc-right": "\x1b\x1b[C", "alt-backspace": "\x1b\x7f", "utf8": "é─½", "refused": "€", "ctrl-c": "\x03",
    "ctrl-backslash": "\x1c", "report": "\x1b[?1;2c", "lone-esc": "\x1b",
    "alt-pgdn-alt-pgup": "\x1b[6;3~\x1b\x1b[5~",
}

TEXT = {
    "makefile": text(b"all:\n\tcc -o x x.c\n\t@echo done   \n"),
    "crlf": text(LINES),
    "mixed": text(b"a\rb\r\nc\nno final line end"),
    "utf8": text("caf\u00e9 \u2500\u2500 \u00bd\n\u2554\u2550\u2557\n".encode(), encoding=3),
    "latin1": text(b"caf\xe9 na\xefve \xa4 \xfe\n", encoding=2),
    "tabs-as-blanks": text(b"all:\n\tcc -o x x.c\n\t@echo a\tb \t c\n", tabs=1),
    "cp437": text(b"\xc9\xcd\xbb\r\n\xba \xba\r\n", encoding=0, locale=0),
    "ctrl-z": text(b"x\n" + b"\x1a" * 130),
    "page-marks": text(b"page\n\f\nnext\n\f\x07\nafter\n"),
    "long-line": text(b"x\n" + b"0" * 200 + b"\n(closing)\n", window=1),
    "flowed": text(b"one two\nthree\n\nfour five six\n", option=2),
    "eol-option": text(b"a\nb\n", eol=2, window=2),
    "empty": text(b""),
}


def write_corpus(target, seeds):
    directory = os.path.join(HERE, "corpus", target)
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    for name, data in seeds.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)


def dictionary_entry(name, data):
    return '%s="%s"\n' % (name.replace("-", "_"), "".join("\\x%02x" % b for b in data))


def main():
    write_corpus("session", SESSION)
    write_corpus("startup", STARTUP)
    write_corpus("key_decoder", SEQUENCES)
    write_corpus("text", TEXT)
    with open(os.path.join(HERE, "session.dict"), "w") as f:
        f.write("# The keys of the session target, one byte each, and texts worth typing.\n")
        for name in PICKABLE:
            f.write(dictionary_entry(name, bytes([key_byte(name)])))
        for name, piece in {"crlf": b"\r\n", "user_mark": b"\f\x07\r\n", "auto_mark": b"\f\r\n", "tab": b"\t",
                            "find": b"/", "find_above": b"-/", "ruler": b"L    T    R", "ctrl_z": b"\x1a"}.items():
            f.write(dictionary_entry(name, piece))
    with open(os.path.join(HERE, "key_decoder.dict"), "w") as f:
        f.write("# Key sequences terminals send.\n")
        for name, sequence in {**SEQUENCES, "paste-start": "\x1b[200~", "paste-end": "\x1b[201~"}.items():
            f.write(dictionary_entry(name, sequence.encode()))


if __name__ == "__main__":
    main()
