#!/usr/bin/env bash
# The include check of the layers refuses a lower folder that includes a
# higher one, and the system's file headers outside the host; it passes a
# tree that keeps to the order.
source "$(dirname "$0")/lib.bash"

tree() {
  rm -rf tree && mkdir -p tree/platform/io tree/adv
  printf '#include "platform/io/a.h"\n' > tree/adv/b.cpp
  printf '%s\n' "$1" > tree/platform/io/a.cpp
}
check() {
  cmake "-DROOT=$SCRATCH/tree" "-DLAYERS=platform/io=platform/io;adv=adv,platform/io" \
    -P "$TESS_SOURCE_DIR/cmake/check_includes.cmake" > check.log 2>&1
}

tree '#include "platform/io/a.h"'
check || { cat check.log; fail "a tree in order is refused"; }
tree '#include "adv/b.h"'
check && fail "an include of a higher layer passes"
grep -q 'includes "adv/b.h"' check.log || { cat check.log; fail "the refusal names no include"; }
tree '#include <unistd.h>'
check && fail "a system file header outside the host passes"
pass "the include check of the layers"
