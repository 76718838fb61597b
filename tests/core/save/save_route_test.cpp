#include "core/save/save_route.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/failure/in_out_error.h"

namespace listtrim {
namespace {

// A file as most saves find it: one name, the user's own, in a folder that
// takes new files.
TargetFacts OrdinaryFile() {
  TargetFacts facts;
  facts.exists = true;
  facts.regular = true;
  facts.writable = true;
  facts.links = 1;
  return facts;
}

struct RouteCase {
  const char* name;
  TargetFacts facts;
  Route route;
  // 0 unless the route is kRefuse.
  int ioCode;
};

// The change must take the facts by reference, as the auto& lambdas do; one taking a copy would
// leave the row testing an ordinary file.
template <typename Change>
TargetFacts Ordinary(Change change) {
  TargetFacts facts = OrdinaryFile();
  change(facts);
  return facts;
}

TEST(ChooseRoute, FollowsTheTargetsState) {
  TargetFacts newName;
  // The system, asked for a new file, said that none may take the place.
  TargetFacts newNameLockedFolder;
  newNameLockedFolder.replaceable = false;
  TargetFacts stream;
  stream.descriptor = true;
  stream.descriptorWritable = true;
  TargetFacts readOnlyStream = stream;
  readOnlyStream.descriptorWritable = false;
  TargetFacts folderStream = stream;
  folderStream.descriptorFolder = true;
  // What a descriptor's file looks like does not matter: it is never replaced.
  TargetFacts streamToLinkedFile = stream;
  streamToLinkedFile.exists = true;
  streamToLinkedFile.links = 3;

  // Where FIFOs and devices are written as streams (the batch mode).
  const auto streams = [](TargetFacts facts) {
    facts.namedStreams = true;
    return facts;
  };
  TargetFacts fifo = OrdinaryFile();
  fifo.regular = false;
  TargetFacts folder = fifo;
  folder.folder = true;

  const RouteCase cases[] = {
      {"ordinary-file", OrdinaryFile(), Route::kReplace, 0},
      {"new-name", newName, Route::kReplace, 0},
      {"new-name-locked-folder", newNameLockedFolder, Route::kRefuse, io_code::kAccessDenied},
      {"hard-links", Ordinary([](auto& f) { f.links = 2; }), Route::kInPlace, 0},
      {"no-new-file-may-take-its-place", Ordinary([](auto& f) { f.replaceable = false; }),
       Route::kInPlace, 0},
      {"read-only-file", Ordinary([](auto& f) { f.writable = false; }), Route::kRefuse,
       io_code::kAccessDenied},
      {"read-only-file-with-links", Ordinary([](auto& f) {
         f.writable = false;
         f.links = 2;
       }),
       Route::kRefuse, io_code::kAccessDenied},
      {"no-regular-file", Ordinary([](auto& f) { f.regular = false; }), Route::kRefuse,
       io_code::kAccessDenied},
      {"stream", stream, Route::kStream, 0},
      {"stream-to-a-linked-file", streamToLinkedFile, Route::kStream, 0},
      {"stream-open-for-reading", readOnlyStream, Route::kRefuse, io_code::kAccessDenied},
      {"stream-on-a-folder", folderStream, Route::kRefuse, io_code::kAccessDenied},
      {"no-regular-file-as-a-stream", streams(fifo), Route::kStream, 0},
      {"folder-where-streams-are-written", streams(folder), Route::kRefuse, io_code::kIsFolder},
      {"stream-on-a-folder-where-streams-are-written", streams(folderStream), Route::kRefuse,
       io_code::kIsFolder},
      {"folder-of-the-window", folder, Route::kRefuse, io_code::kAccessDenied},
      {"ordinary-file-where-streams-are-written", streams(OrdinaryFile()), Route::kReplace, 0},
      {"hard-links-where-streams-are-written", streams(Ordinary([](auto& f) { f.links = 2; })),
       Route::kInPlace, 0},
      {"new-name-where-streams-are-written", streams(newName), Route::kReplace, 0},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RouteChoice choice = ChooseRoute(c.facts);
    EXPECT_EQ(choice.route, c.route);
    EXPECT_EQ(choice.ioCode, c.ioCode);
  }
}

TEST(ChooseRoute, InPlaceServesOnlyReplacesRefusedForTheTargetsSake) {
  struct Case {
    int code;
    bool served;
  };
#ifdef _WIN32
  // The system's codes: a target that another program holds open (5, 32)
  // refuses the rename; not found (2, 3), another drive (17), a full disk
  // (112) do not call for writing in place.
  const Case cases[] = {{5, true}, {32, true}, {2, false}, {3, false}, {17, false}, {112, false}};
#else
  const Case cases[] = {{EBUSY, true},   {EPERM, true},  {EXDEV, false},  {EIO, false},
                        {ENOSPC, false}, {EROFS, false}, {ENOENT, false}, {EACCES, false}};
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(InPlaceServesRefusedReplace({os::Call::kReplace, c.code}), c.served);
    // Before the replacement could be named, nothing refused it.
    EXPECT_FALSE(InPlaceServesRefusedReplace({os::Call::kCreate, c.code}));
  }
}

}  // namespace
}  // namespace listtrim
