#!/usr/bin/env bash
# Checks that the programs and DLLs of a Windows install folder load only
# DLLs that the folder holds or that Windows itself provides.
#
#   scripts/windows-imports.sh FOLDER
set -euo pipefail
folder=$1

# DLLs of Windows itself (7 and later) that Qt, the MinGW runtime and our
# programs use.
windows_dlls=" $(echo advapi32.dll comctl32.dll comdlg32.dll d3d11.dll dwmapi.dll dwrite.dll dxgi.dll gdi32.dll \
  imm32.dll kernel32.dll mpr.dll msvcrt.dll netapi32.dll ole32.dll oleaut32.dll shell32.dll \
  shlwapi.dll user32.dll userenv.dll uxtheme.dll version.dll winmm.dll ws2_32.dll wtsapi32.dll) "

# DLL names in the folder itself, in lower case (Windows ignores case).
held=" $(find "$folder" -maxdepth 1 -iname '*.dll' -printf '%f\n' | tr 'A-Z' 'a-z' | tr '\n' ' ') "

failed=0
checked=0
while IFS= read -r -d '' binary; do
  checked=$((checked + 1))
  for dll in $(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    case "$held$windows_dlls" in
      *" $dll "*) ;;
      *)
        case "$dll" in
          api-ms-win-*) ;;
          *) echo "${binary#"$folder"/} loads $dll, which is neither in the folder nor part of Windows"; failed=1 ;;
        esac
        ;;
    esac
  done
done < <(find "$folder" \( -iname '*.exe' -o -iname '*.dll' \) -print0)

if [ "$checked" -eq 0 ]; then
  echo "no programs or DLLs in $folder"
  exit 1
fi
[ "$failed" -eq 0 ] && echo "every program and DLL in $folder loads only DLLs of the folder or of Windows"
exit "$failed"
