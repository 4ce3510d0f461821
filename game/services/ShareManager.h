#pragma once
// Share, mail and rate buttons of a menu or result screen: a screenshot with an invitation and the
// store link, a mail to the makers, the store page. Everything goes through the platform's share
// sheet and link opener; nothing leaves the machine by itself.
#include <string>

#include "engine/scene/Component.h"

namespace game {

class ShareManager : public engine::Component {
  ENGINE_COMPONENT(ShareManager)

 public:
  std::string shareText = "If you like our game than kindly support us by sharing.";
  /// The makers' mail: deployment settings (ads.json "mail") fill what the scene leaves empty.
  std::string emailAddress, emailSubject, emailBody;

  static constexpr const char* kImageName = "sharedimg.png";
  static constexpr const char* kProductName = "Airborne";

  static void describe(engine::ClassBuilder<ShareManager>& c);

  void Awake() override;
  void OnGUI() override;

  void ShareApp();
  void SendMail();
  void OpenRateURL();

  /// The message of the last share: the text, a line break and the store link.
  std::string shareMessage() const;
  /// What the player was told about the last share, mail or link, empty when nothing yet.
  const std::string& notice() const { return notice_; }
  int sharesDone() const { return shares_; }

 private:
  engine::Sequence shareSequence();
  void finishShare(bool captured, const std::string& pathOrError);
  void tell(std::string text);

  std::string notice_;
  double noticeUntil_ = 0.0;
  int shares_ = 0;
};

}  // namespace game
