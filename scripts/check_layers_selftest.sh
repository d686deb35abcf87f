#!/usr/bin/env bash
# Plants one wrong-way include of each kind in a copy of src/ and expects check_layers.sh to refuse
# every one (and to pass the untouched copy), so the layer check cannot go quietly blind.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail=0
run() {  # run <expected status> <label>
  local want=$1 label=$2 got=0
  ZELKORA_LAYERS_ROOT="$work" "$here/check_layers.sh" >"$work/out" 2>&1 || got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: $label: exit $got, expected $want"
    cat "$work/out"
    fail=1
  else
    echo "ok: $label"
  fi
}

# plant <file under src/> <include line> <label>: add the line, expect a refusal, take it out.
plant() {
  local file=$1 line=$2 label=$3
  mkdir -p "$(dirname "$work/src/$file")"
  cp "$work/src/$file" "$work/saved" 2>/dev/null || : >"$work/saved"
  printf '%s\n' "$line" >>"$work/src/$file"
  run 1 "$label"
  cp "$work/saved" "$work/src/$file"
}

cp -r "$here/../src" "$work/src"
run 0 "the tree as it stands"
plant core/model/records.hpp '#include "ui/main_window.hpp"' "core includes ui/"
plant core/store/app_store.cpp '#include "draw/svg_document.hpp"' "core includes draw/"
plant core/persistence/project_file.hpp '#include "host/app_session.hpp"' "core includes host/"
plant core/model/analyze_chain.cpp '#include <QString>' "core includes a Qt header"
plant core/i18n/translate.cpp '#include <QtCore/qglobal.h>' "core includes a Qt module header"
plant core/format/trim.hpp '#include "core/model/records.hpp"' "format includes the model"
plant core/model/chain_edit.cpp '#include "core/store/app_store.hpp"' "the model includes the store"
plant draw/simple_svg.cpp '#include "ui/main_window.hpp"' "draw includes ui/"
plant draw/svg_document.hpp '#  include "host/single_copy.hpp"' "draw includes host/ (spaced)"
plant draw/svg_document.cpp '#include <QImage>' "draw includes a Qt header"
plant ui/main_window.cpp '#include "host/qt_host_services.hpp"' "ui includes host/"
plant ui/app_views.cpp '#include "core/persistence/sqlite_key_value_store.hpp"' "ui includes the SQLite store"
plant core/store/update.cpp '#include "report/chain_report.hpp"' "core includes report/"
plant core/model/gasket.cpp '#include "cli/read_project.hpp"' "core includes cli/"
plant core/files/atomic_write.cpp '#include "net/http_client.hpp"' "core includes net/"
plant draw/rsvg_library.cpp '#include "report/pdf_document.hpp"' "draw includes report/"
plant report/chain_report.cpp '#include "ui/main_window.hpp"' "report includes ui/"
plant report/report_table.cpp '#include "ui/kit/svg_image.hpp"' "report includes the screen's images"
plant report/pdf_document.cpp '#include <QImage>' "report includes a Qt header"
plant ui/main_window.cpp '#include "net/http_client.hpp"' "ui includes net/"
plant ui/app_views.cpp '#include "cli/read_project.hpp"' "ui includes cli/"
plant ui/theme/theme_palette.cpp '#include "ui/kit/icon_button.hpp"' "theme includes kit/"
plant ui/kit/icon_button.cpp '#include "ui/workspace/chain_table.hpp"' "kit includes a view"
plant net/http_client.cpp '#include <QNetworkReply>' "net includes a Qt header"
plant net/http_client.cpp '#include "ui/main_window.hpp"' "net includes ui/"
plant host/main.cpp '#include "shots/shots.hpp"' "host includes shots/"
plant cli/main.cpp '#include "ui/main_window.hpp"' "cli includes ui/"
plant cli/main.cpp '#include "../core/model/records.hpp"' "cli: a relative include"
plant core/model/records.cpp '#include "../../ui/main_window.hpp"' "a relative include"
run 0 "the tree restored"
exit $fail
