#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it: every file
# it must carry, its dependencies, and its desktop entry and AppStream
# metadata through their validators.
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(bash scripts/package.sh | tail -n 1)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
status=0
for path in \
  /usr/bin/tarsk /usr/bin/tarsk_sample_data \
  /usr/share/tarsk/manual.md \
  /usr/share/tarsk/schema/sqlite.sql /usr/share/tarsk/schema/postgresql.sql /usr/share/tarsk/schema/sqlserver.sql \
  /usr/share/applications/local.tarsk.Tarsk.desktop \
  /usr/share/metainfo/local.tarsk.Tarsk.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/tarsk.svg \
  /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/tarsk.png; do
  if ! grep -qx "$path" <<<"$contents"; then
    echo "package lacks $path" >&2
    status=1
  fi
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libsqlite3-0 libpq5 qt6-qpa-plugins; do
  if ! grep -q "$library" <<<"$depends"; then
    echo "package does not depend on $library: $depends" >&2
    status=1
  fi
done

root=$(mktemp -d /tmp/tarsk-package.XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/local.tarsk.Tarsk.desktop" || status=1
appstreamcli validate --no-net "$root/usr/share/metainfo/local.tarsk.Tarsk.metainfo.xml" || status=1
# The entry starts the program the package installs, with the icon it installs.
grep -qx 'Exec=tarsk' "$root/usr/share/applications/local.tarsk.Tarsk.desktop" || { echo "entry does not start tarsk" >&2; status=1; }
grep -qx 'Icon=tarsk' "$root/usr/share/applications/local.tarsk.Tarsk.desktop" || { echo "entry lacks the icon" >&2; status=1; }
[ "$status" -eq 0 ] && echo "package $deb: contents and metadata valid"
exit "$status"
