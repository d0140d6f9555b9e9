// How hard the workbook's parts are compressed.
//
// libxlsxwriter packs every part through minizip at zlib's default level (6) and offers no
// option for it. After the sheets are written, packing is most of what a workbook costs: a long
// statement's sheets, and a reconciliation's lines, are hundreds of megabytes of very repetitive
// XML. At level 2 zlib packs them two to three times faster, for a file about a fifth larger
// (Part I of a 2,000-page statement: 0.43 s and 4.2 MB at level 6, 0.15 s and 5.1 MB at level 2;
// levels 1 and 3 are both slower than 2 on such XML).
//
// minizip's zipOpenNewFileInZip4_64 is defined here: the library calls it through its procedure
// linkage table, as it does lxw_tmpfile, so the call comes here first and goes on to minizip's
// own with the level changed. Each entry's header then marks it as packed fast (general purpose
// flag bits 1-2 set to 10), which is how a test sees that this definition is the one in use. A
// library built with minizip inside it never comes here and packs at level 6, which is slower
// but as good a file.
#include <dlfcn.h>
#include <xlsxwriter/third_party/zip.h>
#include <zlib.h>

namespace {

constexpr int PACK_LEVEL = 2;

using OpenEntry = int (*)(zipFile, const char*, const zip_fileinfo*, const void*, uInt, const void*,
                          uInt, const char*, int, int, int, int, int, int, const char*, uLong,
                          uLong, uLong, int);

// minizip's own definition, found once; null when there is none after this program's.
OpenEntry minizip_open_entry() {
  static const OpenEntry next =
      reinterpret_cast<OpenEntry>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
  return next;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int zipOpenNewFileInZip4_64(
    zipFile file, const char* filename, const zip_fileinfo* zipfi, const void* extrafield_local,
    uInt size_extrafield_local, const void* extrafield_global, uInt size_extrafield_global,
    const char* comment, int method, int level, int raw, int windowBits, int memLevel, int strategy,
    const char* password, uLong crcForCrypting, uLong versionMadeBy, uLong flagBase, int zip64) {
  const OpenEntry open_entry = minizip_open_entry();
  // Without minizip behind this definition nothing can be packed: the library reports the
  // failure as for any other zip error, and the save fails.
  if (!open_entry) return ZIP_INTERNALERROR;
  // Only the library's own calls come here: deflated parts at the default level. Anything else
  // (a stored entry, a level asked for on purpose) goes on as asked.
  if (method == Z_DEFLATED && level == Z_DEFAULT_COMPRESSION && !raw) level = PACK_LEVEL;
  return open_entry(file, filename, zipfi, extrafield_local, size_extrafield_local,
                    extrafield_global, size_extrafield_global, comment, method, level, raw,
                    windowBits, memLevel, strategy, password, crcForCrypting, versionMadeBy,
                    flagBase, zip64);
}
