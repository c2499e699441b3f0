# SPDX-License-Identifier: MIT
"""A way to solve the board the page shows, for tests that play a game to its end.

The 38 slots are numbered 0..18 for the left ring's slots 0..18 and 19..37 for the right
ring's 0..18; the left ring's slot 19 is the right ring's slot 14 (33), and the right ring's
slot 19 the left ring's slot 14 (14). A board is the colour on each slot, one letter each
(G, R, Y, B); a move is "L" or "R" for a ring turned one step clockwise, "l" or "r" for
anticlockwise.

The solver fixes one slot after another. Each step takes the shortest of the sequences it
knows that brings the slot its colour and leaves the colours of the slots fixed before it:
turns of up to three steps, and commutators of the two rings (a few balls around the shared
slots exchanged) seen from a ring's turn or two. It is no shortest solution: some 300 moves."""

import itertools
import random

SLOTS = 38
LEFT = list(range(19)) + [33]
RIGHT = list(range(19, 38)) + [14]
SOLVED = "G" * 9 + "R" * 10 + "Y" * 9 + "B" * 10
INVERSE = {"L": "l", "l": "L", "R": "r", "r": "R"}


def _turn(ring, clockwise):
    """Where each slot's new ball comes from."""
    source = list(range(SLOTS))
    for k in range(20):
        source[ring[k]] = ring[(k - 1) % 20] if clockwise else ring[(k + 1) % 20]
    return tuple(source)


_TURNS = {"L": _turn(LEFT, True), "l": _turn(LEFT, False), "R": _turn(RIGHT, True), "r": _turn(RIGHT, False)}
_NONE = tuple(range(SLOTS))


def _then(first, second):
    return tuple(first[second[i]] for i in range(SLOTS))


def effect(moves):
    """Where each slot's ball comes from after the moves."""
    source = _NONE
    for move in moves:
        source = _then(source, _TURNS[move])
    return source


def play(board, moves):
    source = effect(moves)
    return "".join(board[source[i]] for i in range(SLOTS))


def inverse(moves):
    return "".join(INVERSE[m] for m in reversed(moves))


def _steps(ring, n):
    """n steps of a ring clockwise, the shorter way round."""
    n %= 20
    return ring * n if n <= 10 else INVERSE[ring] * (20 - n)


def _sequences():
    """(moves, view, commutator, undo), shortest first: a commutator seen from a view, and
    undone; or a turn of up to three steps (its view alone)."""
    turns = ["".join(t) for n in (1, 2, 3) for t in itertools.product("LlRr", repeat=n)]
    views = {_steps(x, i) + _steps(y, j) for x, y in (("L", "R"), ("R", "L")) for i in range(20) for j in range(20)}
    commutators = {a + b + inverse(a) + inverse(b)
                   for x, y in (("L", "R"), ("R", "L")) for i in range(1, 20) for j in range(1, 20)
                   for a, b in [(_steps(x, i), _steps(y, j))]}
    effects = {moves: effect(moves) for moves in views | commutators | {inverse(v) for v in views}}
    found = [(len(t), t, effect(t), _NONE, _NONE) for t in turns]
    found += [(2 * len(v) + len(c), v + c + inverse(v), effects[v], effects[c], effects[inverse(v)])
              for v in views for c in commutators]
    found.sort(key=lambda e: (e[0], e[1]))  # the same order in every run
    return [e[1:] for e in found]


def _simplified(moves):
    kept = []
    for move in moves:
        if kept and kept[-1] == INVERSE[move]:
            kept.pop()
        else:
            kept.append(move)
    return "".join(kept)


def _greedy(board, order, sequences):
    moves, fixed = "", []
    for slot in order:
        if board[slot] != SOLVED[slot]:
            # The ball a sequence brings to slot i comes from view[commutator[undo[i]]].
            for sequence, view, commutator, undo in sequences:
                if board[view[commutator[undo[slot]]]] == SOLVED[slot] and \
                        all(board[view[commutator[undo[i]]]] == SOLVED[i] for i in fixed):
                    board = play(board, sequence)
                    moves += sequence
                    break
            else:
                return None
        fixed.append(slot)
    return moves


def _ring_distance(slot, ring, places):
    if slot not in ring:
        return SLOTS
    k = ring.index(slot)
    return min(min(abs(k - p), 20 - abs(k - p)) for p in places)


def solve(board):
    """Moves that solve the board; None when none was found."""
    assert sorted(board) == sorted(SOLVED)
    sequences = _sequences()
    # Slots far from the shared two first, as the commutators change those most; where that
    # order leaves a slot no sequence fixes, the same order with the slots at each distance
    # taken in another order (always the same ones, so a board gets the same moves each time).
    distance = {slot: min(_ring_distance(slot, LEFT, (14, 19)), _ring_distance(slot, RIGHT, (14, 19)))
                for slot in range(SLOTS)}
    shuffle = random.Random(1)
    for attempt in range(20):
        tie = [shuffle.random() if attempt else slot for slot in range(SLOTS)]
        moves = _greedy(board, sorted(range(SLOTS), key=lambda s: (-distance[s], tie[s])), sequences)
        if moves is not None:
            moves = _simplified(moves)
            assert play(board, moves) == SOLVED
            return moves
    return None
