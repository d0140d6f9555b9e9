#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing form26as need.
# Runs apt-get as root, or through sudo otherwise. Installs only what is missing.
set -euo pipefail

PACKAGES=(
  # toolchain and tests (clang-format: scripts/lint.sh checks the format)
  build-essential cmake ninja-build pkg-config git clang-format
  libgtest-dev libgmock-dev
  # PDF (MuPDF is a static library whose dependencies must be installed by hand)
  libmupdf-dev mupdf-tools
  libharfbuzz-dev libfreetype-dev libjpeg-dev libopenjp2-7-dev libjbig2dec0-dev
  libgumbo-dev libmujs-dev zlib1g-dev
  # content streams decoded in one call (faster than zlib through MuPDF's filters)
  libdeflate-dev
  # Unicode rules
  libicu-dev
  # workbook (libzip and expat read each saved workbook back before it takes the output's name)
  libxlsxwriter-dev libzip-dev libexpat1-dev
  # the sheets' rows compressed at several times zlib's speed (ISA-L's igzip)
  libisal-dev
  # books (ledgers as CSV through libcsv, XLS through FreeXL; XLSX through libzip and pugixml)
  libcsv-dev libfreexl-dev
  # window
  qt6-base-dev fonts-noto-core fonts-liberation2
  # test statement generator and test helpers
  libcairo2-dev qpdf libzip-dev libpugixml-dev nlohmann-json3-dev
  # other programs that write statement PDFs (tests over producers)
  chromium ghostscript poppler-utils
  libreoffice-calc-nogui xvfb x11-utils
  # locale sources: the window is tested under a locale that writes numbers with a decimal comma
  locales
  # fuzzing and sanitizers (libFuzzer ships in clang's runtime package)
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
