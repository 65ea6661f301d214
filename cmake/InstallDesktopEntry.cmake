# Run by `cmake --install` (and cpack): installs the menu entry with the program's path under the prefix
# being installed into. A bare name would be looked up on PATH, and the ~/.local/bin that a first install
# into ~/.local makes is on it only after the next login, so the menu entry and quillstead:// links did
# nothing until then.

file(READ "${QUILLSTEAD_ENTRY_SOURCE}" entry)
set(program "${CMAKE_INSTALL_PREFIX}/${QUILLSTEAD_ENTRY_BINDIR}/quillstead")
if(program MATCHES "[\"`$\\\\%]")
  # A path the entry would have to escape: found on PATH, as before.
  set(program quillstead)
elseif(program MATCHES " ")
  set(program "\"${program}\"")
endif()
string(REPLACE "Exec=quillstead " "Exec=${program} " entry "${entry}")
file(WRITE "${QUILLSTEAD_ENTRY_STAGED}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${QUILLSTEAD_ENTRY_DATADIR}/applications" TYPE FILE
     FILES "${QUILLSTEAD_ENTRY_STAGED}")
