#!/usr/bin/env python3
"""Draws the game's five screen files: intro.ans, slot.ans, jack.ans,
odds.ans and instr.ans.

Every screen is drawn on a grid of 23 rows by 79 columns of (character,
colour) cells, as a PC text screen holds them, and written out as ANSI in
code page 437:

  - each row starts with its own cursor position (ESC[row;colH) and runs of
    blanks are skipped with cursor-forward (ESC[C, ESC[nC).  The door sends a
    file that moves the cursor in one piece, with its line ends removed, and
    pages any other file every 21 lines; these screens are 23 rows, so they
    must be the positioned kind;
  - one line of the file per screen row, so that line 17 of slot.ans is
    row 17 of the machine;
  - nothing in column 80 (the PC console wraps at once there) and nothing
    below row 23 (rows 24 and 25 are the sysop's status lines);
  - no SAUCE record: the door would send it to the caller as text.

The places where the game writes its own text over a screen (the machine's
cells and fields, the jackpot lines, the key prompts) are declared with
keep_clear(); drawing into one of them is an error here, so the art cannot
hide what the game writes.

Run it from anywhere; it writes the .ans files next to itself.  With
--preview DIR it also renders each one with ansilove, as shipped
(DIR/<name>.png) and with a sample of what the game writes over it
(DIR/<name>-filled.png).
"""

import argparse
import os
import shutil
import subprocess
import sys

ROWS = 23
COLS = 79  # column 80 is never written

# The PC's colour numbers.
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN = 8, 9, 10, 11
LIGHT_RED, LIGHT_MAGENTA, YELLOW, WHITE = 12, 13, 14, 15

# PC colour order to the ANSI order of SGR 30-37 and 40-47.
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

# Code page 437 glyphs below 32 that these screens may use: exactly the three
# the machine's own symbols are made of.  The other control codes act on
# terminals (bell, backspace, tab, line ends, end of file, escape ...).
CONTROL_GLYPHS = {"☺": 1, "♠": 6, "☼": 15}

# The machine's symbols as the game draws them: (text, colour), or for the
# wild symbol a colour per letter.
FACE = ("☺☺☺", LIGHT_MAGENTA)
SUN = ("☼☼☼", LIGHT_CYAN)
SPADE = ("♠♠♠", LIGHT_GREEN)
SEVENS = ("777", LIGHT_BLUE)
DOLLARS = ("$$$", YELLOW)
BAR = ("BAR", LIGHT_RED)
JKR = (("J", LIGHT_BLUE), ("K", LIGHT_RED), ("R", LIGHT_GREEN))

# The nine cells of the machine window (row, column), three wide each.
CELL_ROWS = (4, 8, 12)
CELL_COLS = (29, 38, 47)

# The idle look of the eight paylines' marks: (row, column, text), all in
# blue on black.  The game writes the same back after every win.
ROW_MARK, COLUMN_MARK, DIAGONAL_MARK = "░░", "█", "░"
IDLE_MARKS = (
    [(r, c, ROW_MARK) for r in CELL_ROWS for c in (34, 43)]
    + [(r, c, COLUMN_MARK) for c in (30, 39, 48) for r in (6, 10)]
    + [(6, 35, DIAGONAL_MARK), (10, 43, DIAGONAL_MARK)]  # falling diagonal
    + [(10, 35, DIAGONAL_MARK), (6, 43, DIAGONAL_MARK)]  # rising diagonal
)


def cp437(ch):
    """The code page 437 code of one character."""
    if ch in CONTROL_GLYPHS:
        return CONTROL_GLYPHS[ch]
    code = ch.encode("cp437")[0]
    if code < 32 or code == 127:
        raise ValueError(f"{ch!r} is a control code on a terminal")
    return code


class Screen:
    """An 80 x 23 text screen, minus column 80."""

    BLANK = (32, GREY, BLACK, False)

    def __init__(self, name):
        self.name = name
        self.cells = [[self.BLANK] * (COLS + 1) for _ in range(ROWS + 1)]
        self.clear = {}  # (row, col) -> what the game writes there
        self.samples = []  # what the game might write, for previews only

    def keep_clear(self, row, col, width, why):
        for c in range(col, col + width):
            self._check(row, c)
            self.clear[(row, c)] = why

    def sample(self, row, col, runs):
        """Text the game writes at (row, col), or centred when col is None;
        only the previews show it."""
        self.samples.append((row, col, runs))

    def with_samples(self):
        shown = Screen(self.name)
        shown.cells = [list(r) for r in self.cells]
        for row, col, runs in self.samples:
            if col is None:
                col = centred_col(sum(len(text) for text, _ in runs))
            shown.put_runs(row, col, runs)
        return shown

    def banner(self, row, text, fg, bg):
        """A bar across the screen, two half rows above and below text."""
        self.put(row - 1, 2, "▄" * 77, bg)
        self.put(row, 2, " " * 77, fg, bg)
        self.centre(row, text, fg, bg)
        self.put(row + 1, 2, "▀" * 77, bg)

    def put(self, row, col, text, fg, bg=BLACK, blink=False):
        """Writes text at (row, col) in one colour; returns the next column."""
        for ch in text:
            self._check(row, col)
            code = cp437(ch)
            if (row, col) in self.clear and (code != 32 or bg != BLACK):
                raise ValueError(
                    f"{self.name}: row {row} col {col} is kept clear for {self.clear[(row, col)]}"
                )
            self.cells[row][col] = (code, fg, bg, blink)
            col += 1
        return col

    def put_runs(self, row, col, runs, bg=BLACK):
        """Writes (text, colour) pieces one after the other."""
        for text, fg in runs:
            col = self.put(row, col, text, fg, bg)
        return col

    def centre(self, row, text, fg, bg=BLACK):
        return self.put(row, centred_col(len(text)), text, fg, bg)

    def centre_runs(self, row, runs, bg=BLACK):
        width = sum(len(text) for text, _ in runs)
        return self.put_runs(row, centred_col(width), runs, bg)

    def box(self, top, left, bottom, right, fg, bg=BLACK, double=False):
        h, v, tl, tr, bl, br = "═║╔╗╚╝" if double else "─│┌┐└┘"
        self.put(top, left, tl + h * (right - left - 1) + tr, fg, bg)
        self.put(bottom, left, bl + h * (right - left - 1) + br, fg, bg)
        for r in range(top + 1, bottom):
            self.put(r, left, v, fg, bg)
            self.put(r, right, v, fg, bg)

    def symbol(self, row, col, sym):
        """One of the machine's symbols, coloured as the game colours it."""
        if sym is JKR:
            return self.put_runs(row, col, JKR)
        text, fg = sym
        return self.put(row, col, text, fg)

    def _check(self, row, col):
        if not (1 <= row <= ROWS and 1 <= col <= COLS):
            raise ValueError(f"{self.name}: row {row} col {col} is off the screen")

    def ansi(self):
        """The screen as positioned ANSI, one line per row."""
        lines = []
        for row in range(1, ROWS + 1):
            cells = self.cells[row]
            drawn = [c for c in range(1, COLS + 1) if not self._blank(cells[c])]
            line = bytearray()
            if drawn:
                line += f"\x1b[{row};{drawn[0]}H".encode()
                attr = None
                col = drawn[0]
                while col <= drawn[-1]:
                    if self._blank(cells[col]):
                        run = 1
                        while self._blank(cells[col + run]):
                            run += 1
                        line += b"\x1b[C" if run == 1 else f"\x1b[{run}C".encode()
                        col += run
                        continue
                    code, fg, bg, blink = cells[col]
                    if attr != (fg, bg, blink):
                        attr = (fg, bg, blink)
                        line += sgr(fg, bg, blink)
                    line.append(code)
                    col += 1
            if row == ROWS:
                line += b"\x1b[0m"
            lines.append(bytes(line) + b"\r\n")
        data = b"".join(lines)
        check_positioned(self.name, data)
        return data

    @staticmethod
    def _blank(cell):
        return cell[0] == 32 and cell[2] == BLACK


def centred_col(width):
    """Where the door puts a centred text of this width."""
    spare = 80 - width
    return spare // 2 if spare > 1 else 1


def sgr(fg, bg, blink):
    parts = ["0"]
    if fg >= 8:
        parts.append("1")
    if blink:
        parts.append("5")
    parts.append(str(30 + PC_TO_ANSI[fg & 7]))
    parts.append(str(40 + PC_TO_ANSI[bg & 7]))
    return ("\x1b[" + ";".join(parts) + "m").encode()


def check_positioned(name, data):
    """The door sends a screen in one piece only when a line of it holds one
    of the bare cursor moves ESC[A, [B, [C, [D or [S (in either case); an
    ESC[H alone would not do, and the file would be paged."""
    marks = [b"\x1b[A", b"\x1b[B", b"\x1b[C", b"\x1b[D", b"\x1b[S"]
    if not any(m in line.upper() for line in data.split(b"\r\n") for m in marks):
        raise ValueError(f"{name}: no bare cursor move, the door would page it")


# ---------------------------------------------------------------------------
# Big lettering: letters drawn as pixels, two pixel rows to a text row with
# the half blocks, and a drop shadow one pixel right and down.

BIG_FONT = {  # 10 pixels high
    "V": [
        "##......##",
        "##......##",
        "##......##",
        "###....###",
        ".##....##.",
        ".###..###.",
        "..##..##..",
        "..######..",
        "...####...",
        "....##....",
    ],
    "E": [
        "#########",
        "#########",
        "##.......",
        "##.......",
        "#######..",
        "#######..",
        "##.......",
        "##.......",
        "#########",
        "#########",
    ],
    "X": [
        "##......##",
        "###....###",
        ".###..###.",
        "..######..",
        "...####...",
        "...####...",
        "..######..",
        ".###..###.",
        "###....###",
        "##......##",
    ],
    "L": [
        "##.......",
        "##.......",
        "##.......",
        "##.......",
        "##.......",
        "##.......",
        "##.......",
        "##.......",
        "#########",
        "#########",
    ],
    "O": [
        "..######..",
        ".########.",
        "###....###",
        "##......##",
        "##......##",
        "##......##",
        "##......##",
        "###....###",
        ".########.",
        "..######..",
    ],
    "T": [
        "##########",
        "##########",
        "....##....",
        "....##....",
        "....##....",
        "....##....",
        "....##....",
        "....##....",
        "....##....",
        "....##....",
    ],
}

MID_FONT = {  # 8 pixels high
    "J": [
        "..######",
        "..######",
        ".....##.",
        ".....##.",
        ".....##.",
        "##...##.",
        "#######.",
        ".#####..",
    ],
    "A": [
        "...###...",
        "..#####..",
        ".##...##.",
        "##.....##",
        "#########",
        "#########",
        "##.....##",
        "##.....##",
    ],
    "C": [
        ".######.",
        "########",
        "##......",
        "##......",
        "##......",
        "##......",
        "########",
        ".######.",
    ],
    "K": [
        "##....##",
        "##...##.",
        "##..##..",
        "#####...",
        "#####...",
        "##..##..",
        "##...##.",
        "##....##",
    ],
    "P": [
        "#######.",
        "########",
        "##....##",
        "##....##",
        "########",
        "#######.",
        "##......",
        "##......",
    ],
    "O": [
        ".######.",
        "########",
        "##....##",
        "##....##",
        "##....##",
        "##....##",
        "########",
        ".######.",
    ],
    "T": [
        "########",
        "########",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
        "...##...",
    ],
}


def lettering(font, word, gap):
    """The word as rows of pixels."""
    height = len(next(iter(font.values())))
    rows = [""] * height
    for i, letter in enumerate(word):
        for y in range(height):
            rows[y] += ("." * gap if i else "") + font[letter][y]
    return rows


def draw_pixels(screen, top, left, pixels, colours, shadow):
    """Draws pixel rows with half blocks from (top, left).  colours gives the
    letter colour of each text row; shadow (a dark colour, 0-7) falls one
    pixel right and down, behind the letters."""
    height = len(pixels) + 1
    width = len(pixels[0]) + 1

    def lit(x, y):
        return 0 <= y < len(pixels) and 0 <= x < len(pixels[y]) and pixels[y][x] == "#"

    def shade(x, y):
        return not lit(x, y) and lit(x - 1, y - 1)

    for ty in range((height + 1) // 2):
        fg = colours[min(ty, len(colours) - 1)]

        def colour(x, y):
            return fg if lit(x, y) else shadow if shade(x, y) else None

        for x in range(width):
            cell = half_block(colour(x, 2 * ty), colour(x, 2 * ty + 1), shadow)
            if cell:
                screen.put(top + ty, left + x, *cell)


def half_block(top, bottom, behind):
    """(character, colour, background) of a cell whose upper half shows
    colour top and lower half bottom; None for black.  Where both show, the
    colour behind (0-7) is the background."""
    if top == bottom:
        return ("█", top, BLACK) if top is not None else None
    if bottom is None:
        return ("▀", top, BLACK)
    if top is None:
        return ("▄", bottom, BLACK)
    return ("▄", bottom, top) if top == behind else ("▀", top, bottom)


def big_word(screen, top, font, word, gap, colours, shadow):
    pixels = lettering(font, word, gap)
    left = centred_col(len(pixels[0]) + 1) + 1
    draw_pixels(screen, top, left, pixels, colours, shadow)


# ---------------------------------------------------------------------------
# The screens.


def cell_boxes(screen, rows, fg):
    """A small frame around each of the nine symbol places."""
    for r in rows:
        for c in CELL_COLS:
            screen.box(r - 1, c - 1, r + 1, c + 3, fg)


def intro():
    s = Screen("intro.ans")
    s.keep_clear(22, 1, COLS, '"<Any Key>"')

    # A marquee of lights along the top and the bottom.
    for col in range(2, 79):
        s.put(1, col, "▄", RED)
        s.put(21, col, "▀", RED)
    for col in range(3, 78, 4):
        s.put(1, col, "▄", YELLOW)
        s.put(21, col, "▀", YELLOW)
    for row in range(2, 21):
        s.put(row, 2, "█", RED)
        s.put(row, 78, "█", RED)

    big_word(s, 3, BIG_FONT, "VEXLOT", 2, [YELLOW, YELLOW, YELLOW, BROWN, BROWN], RED)

    s.centre_runs(
        10,
        [
            ("─────────── ", DARK_GREY),
            ("the nine-cell slot machine", WHITE),
            (" ───────────", DARK_GREY),
        ],
    )

    # The seven symbols, each in its own window.
    symbols = [FACE, SUN, SPADE, SEVENS, DOLLARS, BAR, JKR]
    left = centred_col(7 * 7 + 6 * 2) + 1
    for i, sym in enumerate(symbols):
        col = left + i * 9
        s.box(12, col, 14, col + 6, GREY)
        s.symbol(13, col + 2, sym)

    s.centre_runs(
        16,
        [
            ("8", YELLOW),
            (" paylines   ", LIGHT_CYAN),
            *JKR,
            (" is wild   ", LIGHT_CYAN),
            ("a new contest every ", LIGHT_CYAN),
            ("Monday", YELLOW),
        ],
    )
    s.centre_runs(
        18,
        [("Start with ", GREY), ("$500,000", YELLOW), (" and try for the top of the week", GREY)],
    )
    s.centre(20, "V1.3 - a door for Linux bulletin boards", DARK_GREY)
    s.sample(22, 35, [("<Any Key>", LIGHT_RED)])
    return s


def slot():
    s = Screen("slot.ans")
    # The nine cells and the four fields; "<Any Key>" shares row 15 with the
    # turns left, and the result line is centred.
    for r in CELL_ROWS:
        for c in CELL_COLS:
            s.keep_clear(r, c, 3, "a cell")
    s.keep_clear(15, 35, 10, 'the turns left and "<Any Key>"')
    s.keep_clear(17, 25, 31, "the bet")
    s.keep_clear(18, 24, 32, "the result line")
    s.keep_clear(20, 25, 31, "the bankroll")

    # The cabinet, with the name on its crown.
    left, right = 13, 65
    s.put(1, left, "▄" * (right - left + 1), RED)
    title = " V E X L O T "
    s.put(1, centred_col(len(title)), title, YELLOW, RED)
    for row in range(2, 22):
        s.put(row, left, "█▌", RED)
        s.put(row, right - 1, "▐█", RED)
    s.put(22, left, "▀" * (right - left + 1), RED)

    # The window: a frame, the nine cells in frames of their own, and the
    # paylines' idle marks between them.
    s.box(2, 26, 14, 52, YELLOW, double=True)
    cell_boxes(s, CELL_ROWS, GREY)
    for row, col, text in IDLE_MARKS:
        s.put(row, col, text, BLUE)

    # Beside the window.
    for row, text, fg in [
        (4, "8 LINES", LIGHT_CYAN),
        (5, "EVERY", CYAN),
        (6, "SPIN", CYAN),
        (11, "IS", GREEN),
        (12, "WILD", GREEN),
    ]:
        s.put(row, 20 - len(text) // 2, text, fg)
    s.symbol(10, 19, JKR)
    for row, text, fg in [
        (4, "TOP PAY", YELLOW),
        (5, "120 x", BROWN),
        (6, "THE BET", BROWN),
        (10, "NINE", LIGHT_MAGENTA),
        (11, "ALIKE", MAGENTA),
        (12, "JACKPOT", MAGENTA),
    ]:
        s.put(row, 59 - len(text) // 2, text, fg)

    # The lever.
    s.put(1, 67, " ▄▄▄ ", LIGHT_RED)
    s.put(2, 67, "█████", LIGHT_RED)
    s.put(3, 67, " ▀▀▀ ", LIGHT_RED)
    for row in range(4, 10):
        s.put(row, 69, "║", GREY)
    s.put(10, 66, "═══╝", GREY)

    # The fields and their labels.
    s.put(15, 46, "Turns Left", LIGHT_CYAN)
    s.put(17, 15, "Your Bet", LIGHT_GREEN)
    s.put(18, 17, "Result", GREY)
    s.put(20, 15, "Bankroll", YELLOW)
    for row in (17, 20):
        s.put(row, 24, "$", DARK_GREY)
    s.put(16, 16, "─" * 47, DARK_GREY)
    s.put(19, 16, "─" * 47, DARK_GREY)

    # The commands.
    commands = [("S", "Scores"), ("C", "Config"), ("O", "Odds"), ("B", "Beep"), ("R", "Rules"),
                ("Q", "Quit")]
    runs = []
    for i, (key, word) in enumerate(commands):
        runs += [("   " if i else "", GREY), (key, WHITE), (" " + word, CYAN)]
    s.centre_runs(23, runs)

    # A spin as the game draws it, for the previews.
    window = [[SEVENS, JKR, SEVENS], [FACE, BAR, SUN], [DOLLARS, SPADE, SEVENS]]
    for r, row in zip(CELL_ROWS, window):
        for c, sym in zip(CELL_COLS, row):
            s.sample(r, c, list(sym) if sym is JKR else [sym])
    s.sample(4, 34, [("──", YELLOW)])
    s.sample(4, 43, [("──", YELLOW)])
    s.sample(15, 42, [("24", LIGHT_CYAN)])
    s.sample(17, 25, [("1000", LIGHT_GREEN)])
    s.sample(18, None, [("Win $4,000", LIGHT_CYAN)])
    s.sample(20, 25, [("504,000", YELLOW)])
    return s


def coin_stack(screen, bottom, col, height):
    """A pile of coins seen from the side."""
    for i in range(height):
        screen.put(bottom - i, col, "▄▄▄▄▄", YELLOW, BROWN)


def jack():
    s = Screen("jack.ans")
    s.keep_clear(6, 16, 49, "the winner's name and date")
    for r in (9, 13, 17):
        for c in CELL_COLS:
            s.keep_clear(r, c, 3, "the jackpot symbol")
    s.keep_clear(20, 16, 49, "the amount paid")
    s.keep_clear(23, 35, 9, '"<Any Key>"')

    big_word(s, 1, MID_FONT, "JACKPOT", 2, [YELLOW, YELLOW, BROWN, BROWN], RED)

    s.box(7, 25, 19, 53, YELLOW, double=True)
    cell_boxes(s, (9, 13, 17), BROWN)

    # Piles of coins on both sides, and a few in the air.
    for col, height in [(3, 5), (9, 9), (15, 2), (61, 2), (67, 9), (73, 5)]:
        coin_stack(s, 22, col, height)
    for row, col in [(8, 6), (10, 18), (11, 3), (8, 15), (10, 61), (8, 68), (11, 75), (8, 73)]:
        s.put(row, col, "$", YELLOW)
    for row, col in [(7, 10), (9, 4), (9, 21), (7, 63), (9, 58), (9, 76)]:
        s.put(row, col, "∙", WHITE)

    s.sample(6, None, [("Sysop", WHITE), (" on ", GREY), ("12-22-2026", WHITE)])
    for r in (9, 13, 17):
        for c in CELL_COLS:
            s.sample(r, c, [BAR])
    s.sample(20, None, [("Jackpot Paid", LIGHT_GREEN), (" - ", GREY), ("$60,000,000", YELLOW)])
    s.sample(23, 35, [("<Any Key>", GREY)])
    return s


# What a line pays, in multiples of the bet: three of a symbol, two and one
# wild, one and two wilds.  Three wilds pay 1.
PAYS = [
    (BAR, 15, 6, 3),
    (DOLLARS, 11, 5, 2),
    (SEVENS, 8, 4, 2),
    (SPADE, 5, 3, 2),
    (SUN, 3, 2, 1),
    (FACE, 2, 2, 1),
]
# The draw bands of a cell, out of 83: how often each symbol shows.
DRAWS = {BAR: 9, DOLLARS: 10, SEVENS: 12, SPADE: 13, SUN: 16, FACE: 20, JKR: 3}


def odds():
    s = Screen("odds.ans")
    s.keep_clear(20, 16, 49, '"Pays a Minimum"')
    s.keep_clear(23, 35, 9, '"<Any Key>"')

    s.banner(2, " T H E   O D D S ", WHITE, BLUE)
    s.centre_runs(4, [("What one line pays, in times your bet. ", GREY),
                      ("All 8 lines", YELLOW), (" play every spin.", GREY)])

    # Three ways to win, each a column of lines and their pay, then how
    # often a symbol comes up in a cell.
    ways = [(7, "Three alike"), (25, "Two and a JKR"), (43, "One and two JKR")]
    chance_col = 63
    for col, head in ways:
        s.put(6, col + (16 - len(head)) // 2, head, WHITE)
    s.put(6, chance_col, "Per cell", WHITE)
    s.put(7, 5, "─" * 71, DARK_GREY)

    def pays(row, col, syms, times):
        c = col
        for i, sym in enumerate(syms):
            c = s.symbol(row, c + (1 if i else 0), sym)
        s.put(row, col + 13, f"x{times}", YELLOW)

    for i, (sym, three, two, one) in enumerate(PAYS):
        row = 8 + i
        pays(row, ways[0][0], [sym] * 3, three)
        pays(row, ways[1][0], [sym, sym, JKR], two)
        pays(row, ways[2][0], [sym, JKR, JKR], one)
        s.put(row, chance_col, f"1 in {round(83 / DRAWS[sym])}", CYAN)
    row = 8 + len(PAYS)
    pays(row, ways[0][0], [JKR] * 3, 1)
    s.put(row, s.symbol(row, ways[1][0], JKR), " stands in for any symbol", GREEN)
    s.put(row, chance_col, f"1 in {round(83 / DRAWS[JKR])}", CYAN)
    s.put(15, 5, "─" * 71, DARK_GREY)

    s.centre_runs(
        16,
        [("Wins add up, and a winning spin costs nothing: nine ", GREY), ("BAR", LIGHT_RED),
         (" pay ", GREY), ("120", YELLOW), (" times.", GREY)],
    )
    s.centre_runs(17, [("Only a spin on which no line wins loses the bet.", GREY)])
    s.centre_runs(
        19,
        [("J A C K P O T", LIGHT_MAGENTA), (" - now and then all nine cells come up alike", GREY)],
    )
    s.put(22, 2, "▄" * 77, BLUE)

    s.sample(20, None, [("Pays a Minimum ", CYAN), ("$4,000,000", YELLOW)])
    s.sample(23, 35, [("<Any Key>", GREY)])
    return s


def highlighted(text, fg=GREY, hi=WHITE):
    """Text as (text, colour) pieces, the parts in {braces} in hi."""
    runs = []
    for i, part in enumerate(text.replace("}", "{").split("{")):
        if part:
            runs.append((part, hi if i % 2 else fg))
    return runs


def instr():
    s = Screen("instr.ans")
    s.keep_clear(22, 35, 9, '"<Any Key>"')

    s.banner(2, " H O W   T O   P L A Y ", WHITE, GREEN)

    # Each rule: a heading, then its lines; {braces} pick out a word.
    wild = list(JKR)
    sevens_and_wild = [("777 ", LIGHT_BLUE), *JKR, (" 777", LIGHT_BLUE)]
    rules = [
        ("Bets", [
            "Type any amount from {$0} up to your bankroll and press {Enter}.",
            "{Enter} alone bets the same again; a bet of {$0} spins for nothing.",
        ]),
        ("Lines", [
            "All {8} lines play on every spin: 3 rows, 3 columns, 2 diagonals.",
            "Each winning line pays a multiple of the bet ({O} shows them) and",
            "the wins add up; only a spin on which no line wins loses the bet.",
        ]),
        ("Wild", [
            wild + highlighted(" stands in for any symbol: ") + sevens_and_wild
            + highlighted(" is three sevens."),
        ]),
        ("Turns", ["{One game a day}, of as many spins as this board gives ({C})."]),
        ("Make-up", [
            "Missed a day this week? When your turns are used up you may be",
            "offered {make-up games}, as many a day as this board allows ({C}).",
        ]),
        ("Contest", [
            highlighted("From {Monday} to {Monday}. Everyone starts the week with ")
            + [("$500,000", YELLOW), (";", GREY)],
            "the {top bankroll} when the week ends wins, then all start again.",
            "Go broke and you are out till Monday. At most {7 games} a week.",
        ]),
        ("Jackpot", [
            highlighted("Now and then all nine cells come up alike: the ")
            + [("JACKPOT", LIGHT_MAGENTA)] + highlighted(". It pays"),
            "at least {8 times} the bankroll you came in with.",
        ]),
    ]
    row = 4
    for head, lines in rules:
        s.put(row, 3, head, YELLOW)
        for line in lines:
            s.put_runs(row, 13, highlighted(line) if isinstance(line, str) else line)
            row += 1
    assert row <= 18, "the rules run into the commands"

    s.put(18, 3, "─" * 75, DARK_GREY)
    s.put(19, 3, "Commands", YELLOW)
    commands = [
        ("S", "the scoreboard", "B", "the beep on or off"),
        ("C", "turns and make-up games", "R", "these rules"),
        ("O", "the odds", "Q", "quit for today"),
    ]
    for i, (k1, w1, k2, w2) in enumerate(commands):
        s.put_runs(19 + i, 19, [(k1, WHITE), ("  " + w1, CYAN)])
        s.put_runs(19 + i, 47, [(k2, WHITE), ("  " + w2, CYAN)])
    s.put(23, 2, "▀" * 77, GREEN)
    s.sample(22, 35, [("<Any Key>", GREY)])
    return s


SCREENS = [intro, slot, jack, odds, instr]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--preview", metavar="DIR", help="also render PNGs with ansilove into DIR")
    args = parser.parse_args()

    here = os.path.dirname(os.path.abspath(__file__))
    for make in SCREENS:
        screen = make()
        path = os.path.join(here, screen.name)
        with open(path, "wb") as out:
            out.write(screen.ansi())
        if args.preview:
            preview(screen, path, args.preview)


def preview(screen, path, folder):
    """Renders the screen as shipped, and with what the game writes over it."""
    if shutil.which("ansilove") is None:
        sys.exit("ansilove is not installed")
    os.makedirs(folder, exist_ok=True)
    base = os.path.join(folder, screen.name.replace(".ans", ""))
    filled = base + "-filled.ans"
    with open(filled, "wb") as out:
        out.write(screen.with_samples().ansi())
    for source, png in [(path, base + ".png"), (filled, base + "-filled.png")]:
        subprocess.run(["ansilove", "-q", "-r", "-o", png, source], check=True,
                       stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
