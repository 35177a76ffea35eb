# SPDX-FileCopyrightText: 2027 The inspect-token developers
# SPDX-License-Identifier: MIT
# The disassembly checks' reader (disassembly.sh runs it): reads the
# symbol list (list_symbols.sh: every function of every row of the
# library's tables, with its row's facts), then objdump -d -C's listing of
# the library, and prints, tab-separated:
#
#   E N TABLE ROW ROLE NEEDS PREFERS BURN FOUND SYMBOL
#       entry N of the list, FOUND 1 where the listing has its function
#   R N FUNCTION
#       entry N's code reaches FUNCTION: the entry's function, and each
#       function that it calls or jumps to directly, and so on, but not
#       into a function that is an entry of its own (a row's function, its
#       unburned work, the verdict, the burner), which brings its own
#       facts
#   F FUNCTION
#       each function of the listing, once
#   I FUNCTION ADDRESS MNEMONIC INSTRUCTION
#       each of its instructions: the mnemonic past any prefix, and the
#       instruction so, without objdump's comment, its tabs made spaces
#
# A function's name is the one objdump prints, less the marks of a part
# or a clone of it that the compiler split off (".cold", ".constprop.0",
# "[clone .isra.0]", ".lto_priv.0"): a part is read as its function's.

function base(name) {
  while (sub(/ \[clone [^]]*\]$/, "", name)) {}
  while (sub(/\.(cold|part|constprop|isra|lto_priv|localalias|llvm)(\.[0-9]+)?$/, "", name)) {}
  return name
}

BEGIN { FS = "\t" }

# The symbol list.
FNR == NR {
  if (NF != 7) { next }
  entries++
  table[entries] = $1; row[entries] = $2; role[entries] = $3
  needs[entries] = $4; prefers[entries] = $5; burn[entries] = $6
  symbol[entries] = $7
  n = split($7, aliases, / \| /)
  for (i = 1; i <= n; i++) { names[entries, i] = base(aliases[i]); is_entry[base(aliases[i])] = 1 }
  name_count[entries] = n
  next
}

# The listing.
/^[0-9a-f]+ <.*>:$/ {
  current = base(substr($0, index($0, "<") + 1, length($0) - index($0, "<") - 2))
  if (!(current in known)) { known[current] = 1; functions[++function_count] = current }
  next
}
current == "" || $0 !~ /^ *[0-9a-f]+:/ { next }
{
  line = $0
  address = line
  sub(/^ */, "", address)
  sub(/:.*$/, "", address)
  sub(/^ *[0-9a-f]+:[ \t]*/, "", line)
  sub(/[ \t]*#.*$/, "", line)
  gsub(/\t/, " ", line)
  # The mnemonic past any prefix that objdump prints before it: bnd (MPX,
  # and branch marks under CET), notrack, rep and lock, segments, data16.
  while (line ~ /^(bnd|notrack|rep|repz|repe|repnz|repne|lock|cs|ds|es|ss|fs|gs|data16|addr32)[ \t]+/) {
    sub(/^[a-z0-9]+[ \t]+/, "", line)
  }
  if (line == "") { next }
  split(line, parts, /[ \t]+/)
  mnemonic = parts[1]
  lines[current, ++line_count[current]] = address "\t" mnemonic "\t" line
  # A direct call or jump to another function: x86's call and jumps,
  # aarch64's bl, b, b.cond, cbz/cbnz and tbz/tbnz.
  # The target is all between the brackets after its address: a name
  # may hold brackets of its own (a template's arguments).
  if (mnemonic ~ /^(j[a-z]*|callq?|bl?|b\.[a-z]+|cbn?z|tbn?z)$/ && match(line, / (0x)?[0-9a-f]+ <.*>$/)) {
    target = substr(line, RSTART, RLENGTH)
    target = substr(target, index(target, "<") + 1)
    target = substr(target, 1, length(target) - 1)
    sub(/\+0x[0-9a-f]+$/, "", target)
    target = base(target)
    if (target != current && target !~ /@plt$/ && !((current, target) in edge)) {
      edge[current, target] = 1
      callees[current] = callees[current] "\t" target
    }
  }
}

END {
  for (e = 1; e <= entries; e++) {
    found = 0
    for (i = 1; i <= name_count[e]; i++) {
      if (names[e, i] in known) { found = names[e, i] }
    }
    print "E\t" e "\t" table[e] "\t" row[e] "\t" role[e] "\t" needs[e] "\t" prefers[e] "\t" burn[e] "\t" (found != 0) "\t" symbol[e]
    if (found == 0) { continue }
    # Breadth first from the entry's function.
    for (f in seen) { delete seen[f] }
    head = 1
    tail = 1
    queue[1] = found
    seen[found] = 1
    while (head <= tail) {
      f = queue[head++]
      print "R\t" e "\t" f
      n = split(substr(callees[f], 2), next_ones, "\t")
      for (i = 1; i <= n; i++) {
        g = next_ones[i]
        if ((g in known) && !(g in seen) && !(g in is_entry)) {
          seen[g] = 1
          queue[++tail] = g
        }
      }
    }
  }
  for (k = 1; k <= function_count; k++) {
    f = functions[k]
    print "F\t" f
    for (i = 1; i <= line_count[f]; i++) { print "I\t" f "\t" lines[f, i] }
  }
}
