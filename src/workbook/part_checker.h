// Checks the parts of a workbook on a second thread while the library packs them.
//
// At close the workbook library writes each part of the file (each sheet's XML among them) to a
// temporary file, then reads it back to compress it into the zip. The bytes it reads are handed
// here as they pass, and a thread of its own scans each part as XML (xml_scan.h) and takes its
// CRC-32 and size while the library compresses: the check costs little time beyond the packing.
// verify_book then needs only the zip's directory to see that each entry holds exactly a part
// vouched for here; it inflates and parses in full any other entry.
//
// A part the scan does not vouch for is not parsed here: the bytes are gone once they pass, and
// keeping a whole part to parse again would cost as much memory as the part. verify_book reads it
// back from the zip, in small blocks, and its parser gives the verdict and the message.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "workbook/hand_over.h"

namespace form26as {

// One part as the library read it for packing, from its start to its close.
struct CheckedPart {
  std::uint32_t crc = 0;   // CRC-32 of its bytes, as zip computes it
  std::uint64_t size = 0;  // its length in bytes
  bool vouched = false;    // the scan vouches that it is well-formed XML
  std::string why_not;     // when not vouched: what the scan met first (not proof of a fault)
};

// The checking thread and what it found. Fed from one thread (the one packing the workbook);
// finish() gives the results. Memory stays bounded: fed bytes go over in blocks of 128 KB, and
// feed() waits while the thread is a few blocks behind.
class PartChecker {
 public:
  PartChecker();
  ~PartChecker();  // stops and joins the thread; results not taken are dropped
  PartChecker(const PartChecker&) = delete;
  PartChecker& operator=(const PartChecker&) = delete;

  // A new part: gives its number for the calls below.
  int start();
  // The next bytes of part, in order.
  void feed(int part, const char* data, std::size_t size);
  // The next size bytes of part are a sheet's rows, not fed: crc is their CRC-32, and scanned
  // says that a scan from start_rows_scan vouched for them (xml_scan.h). The part is vouched for
  // only when they are scanned and its own scan stands at the rows' place here.
  void skip(int part, std::uint64_t size, std::uint32_t crc, bool scanned);
  // The part is read again from its start: what was seen so far is forgotten.
  void restart(int part);
  // The part's file is closed: it is complete.
  void end(int part);
  // Waits for every part fed so far and gives the complete ones, in the order they ended.
  // Call once; later calls of start, feed, restart and end do nothing.
  std::vector<CheckedPart> finish();

 private:
  struct Message {
    enum class Kind { data, skip, restart, end, stop } kind = Kind::data;
    int part = -1;
    std::string bytes;
    std::uint64_t skipped = 0;  // skip: the rows' length, CRC-32 and whether they were scanned
    std::uint32_t crc = 0;
    bool scanned = false;
  };
  struct Stream;
  void run();
  void post(Message&& message);
  void flush();  // posts the bytes gathered so far, if any
  void stop_and_join();

  HandOver<Message> queue_;
  Message pending_;  // bytes fed but not yet posted (one part's), touched by the feeder only
  int next_part_ = 0;
  std::vector<std::unique_ptr<Stream>> streams_;  // touched by the thread only
  std::mutex done_mutex_;
  std::vector<CheckedPart> done_;  // under done_mutex_
  std::thread thread_;
};

}  // namespace form26as
