#!/usr/bin/env bash
# The application manifest that Windows reads from each program's resources
# as it starts it: well-formed, and with its entries, UTF-8 as the code page,
# long paths, Windows 10 and 11, per-monitor DPI awareness (v2), Common
# Controls 6, and the rights of the caller.
# Usage: windows_manifest.sh PROGRAM...
set -euo pipefail
export LC_ALL=C.UTF-8
status=0
for program in "$@"; do
  manifest=$(wrestool --raw -x --type=24 --name=1 "$program")
  if [ -z "$manifest" ] || ! xmllint --noout - <<< "$manifest"; then
    echo "$program: no well-formed manifest"
    status=1
    continue
  fi
  # Each entry as XPath finds it, whatever its namespace, and what it must be.
  while IFS='|' read -r path expected; do
    found=$(xmllint --xpath "string($path)" - <<< "$manifest")
    if [ "$found" != "$expected" ]; then
      echo "$program: $path is \"$found\", not \"$expected\""
      status=1
    fi
  done << 'ENTRIES'
//*[local-name()='activeCodePage']|UTF-8
//*[local-name()='longPathAware']|true
//*[local-name()='dpiAwareness']|PerMonitorV2
//*[local-name()='dpiAware']|true/pm
//*[local-name()='supportedOS']/@Id|{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}
//*[local-name()='dependentAssembly']/*[local-name()='assemblyIdentity'][@name='Microsoft.Windows.Common-Controls']/@version|6.0.0.0
//*[local-name()='requestedExecutionLevel']/@level|asInvoker
ENTRIES
done
[ "$status" -eq 0 ] && echo "manifests of $#: every entry there"
exit "$status"
