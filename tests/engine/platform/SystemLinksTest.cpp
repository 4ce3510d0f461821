// Links handed to the system: every part encoded, only the game's schemes, recorded in tests.
#include <gtest/gtest.h>

#include "engine/platform/SystemLinks.h"

using engine::SystemLinks;

TEST(SystemLinks, MailPartsAreEncodedWhateverTheyHold) {
  struct Row {
    const char* address;
    const char* subject;
    const char* body;
    const char* link;
  };
  // Text is encoded byte by byte in UTF-8, so "ü" becomes %C3%BC, and a space becomes %20 rather
  // than a plus. In the address "@" stays, but "?" and "=" are encoded, so an address cannot start
  // a query of its own and add a cc.
  const Row rows[] = {
      {"makers@airborne.example", "Hello there", "Tom & Jerry say \"hi\"",
       "mailto:makers@airborne.example?subject=Hello%20there&body=Tom%20%26%20Jerry%20say%20%22hi%22"},
      {"a b@x", "50% = half?", "line1\nline2", "mailto:a%20b@x?subject=50%25%20%3D%20half%3F&body=line1%0Aline2"},
      {"", "Grüße", "飛行", "mailto:?subject=Gr%C3%BC%C3%9Fe&body=%E9%A3%9B%E8%A1%8C"},
      {"x@y?cc=evil@z", "", "", "mailto:x@y%3Fcc%3Devil@z?subject=&body="},
  };
  for (const Row& r : rows) EXPECT_EQ(SystemLinks::mailto(r.address, r.subject, r.body), r.link);
}

TEST(SystemLinks, StoreLinksKeepTheirShapeAndLoseWhatCouldBeMisread) {
  struct Row {
    const char* given;
    const char* opened;  // empty: refused
  };
  // Escapes already present are kept, so %C3%A9 does not turn into %25C3%25A9, while a raw "ü" is
  // encoded. The scheme matches in either case and keeps its spelling. It has to stand at the very
  // start: an https later in the text does not rescue a link.
  const Row rows[] = {
      {"https://play.google.com/store/apps/details?id=com.airborne.game",
       "https://play.google.com/store/apps/details?id=com.airborne.game"},
      {"https://example.org/a page?q=\"x\"&r=<y>", "https://example.org/a%20page?q=%22x%22&r=%3Cy%3E"},
      {"HTTPS://example.org/caf%C3%A9/ü", "https://example.org/caf%C3%A9/%C3%BC"},
      {"https://example.org/it's", "https://example.org/it%27s"},
      {"market://details?id=com.airborne.game", "market://details?id=com.airborne.game"},
      {"javascript:alert(1)", ""},
      {"/etc/passwd", ""},
      {"rm -rf /; https://x", ""},
      {"", ""},
  };
  // The record is shared by the process; cleared here, it ends up holding just the five accepted
  // rows of this table.
  SystemLinks::reset();
  for (const Row& r : rows) {
    EXPECT_EQ(SystemLinks::encodeLink(r.given), r.opened) << r.given;
    std::string error;
    EXPECT_EQ(SystemLinks::open(r.given, &error), *r.opened != '\0') << r.given;
    if (*r.opened == 0) {
      EXPECT_NE(error.find("refused"), std::string::npos);
    }
  }
  ASSERT_EQ(SystemLinks::opened().size(), 5u);  // recorded, never handed on in a test
  // The record holds the encoded link, not the text that was given.
  EXPECT_EQ(SystemLinks::opened()[1], "https://example.org/a%20page?q=%22x%22&r=%3Cy%3E");
  SystemLinks::reset();
}
