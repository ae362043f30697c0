# Path arithmetic shared by the Windows tests. Sourced.

# Prints a directory under PREFIX (ASCII) for a zundate.exe whose Windows
# path has a double-byte character cut in two by the module path's room
# of 261 bytes: a name of 101 "d", then 80 "あ" (2 bytes each in code page
# 932). Wine then gives the 260 bytes before that character, as if they
# were whole.
cut_in_a_character_directory() {
  local prefix=$1
  # "Z:", the prefix with "/" as "\", "\", the 101 "d" and "\" come first:
  # the room must end an odd number of bytes into the "あ" part.
  [ $(((261 - (2 + ${#prefix} + 1 + 102)) % 2)) -eq 1 ] || prefix+=c
  printf '%s/%s/%s' "$prefix" "$(printf 'd%.0s' $(seq 101))" "$(printf 'あ%.0s' $(seq 80))"
}
