#!/bin/sh
# Started by WebKitWebDriver in place of the program: runs it and keeps its
# exit code where the end-to-end test can read it.
"$LUMO_E2E_PROGRAMA" "$@"
echo $? > "$LUMO_E2E_CODIGO"
