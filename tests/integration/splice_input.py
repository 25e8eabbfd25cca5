#!/usr/bin/env python3
"""Splices a detour into a recorded input file (the --record-input form).

  splice_input.py BASE OUT AT SHIFT STEPS

BASE is a recorded input ("FRAME EVENT..." lines in frame order). Every event
of BASE at or after frame AT moves SHIFT frames later; the detour's events
start at frame AT. STEPS lists the detour, one step a line ("#" starts a
comment):
  +N          wait N frames
  KEY         press KEY (an input-script key name) for two frames, then wait 10
  mouse X Y   move the pointer, then wait 1
  click       the left button down and up, then wait 10
The frame after the detour's last step is printed, so that SHIFT can be
chosen to start the rest of BASE where the detour leaves the program in the
state BASE had at AT (read it from a trace of a run of OUT).
"""
import sys


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    base, out, at, shift, steps = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    events = []
    with open(base) as f:
        for line in f:
            frame, rest = line.rstrip('\n').split(' ', 1)
            frame = int(frame)
            events.append((frame + shift if frame >= at else frame, rest))
    t = at
    with open(steps) as f:
        for line in f:
            step = line.split('#')[0].strip()
            if not step:
                continue
            if step.startswith('+'):
                t += int(step[1:])
            elif step.startswith('mouse '):
                events.append((t, step))
                t += 1
            elif step == 'click':
                events += [(t, 'mouse down left'), (t + 2, 'mouse up left')]
                t += 10
            else:
                events += [(t, 'key down ' + step), (t + 2, 'key up ' + step)]
                t += 10
    events.sort(key=lambda e: e[0])  # stable: the base's order within a frame stays
    with open(out, 'w') as f:
        for frame, rest in events:
            f.write('%d %s\n' % (frame, rest))
    print(t)


main()
