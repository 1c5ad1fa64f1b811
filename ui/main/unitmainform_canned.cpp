// Canned replies, canned URLs, favourites and frequently used files.
// Their bodies come with the issue of this behaviour.
#include "ui/main/unitmainform.h"

namespace Kelmaride::Quorlex {

void TMainForm::OnFAQChangedImpl(std::shared_ptr<const FAQ>) {}
void TMainForm::OnCannedUrlChangedImpl(std::shared_ptr<const CannedUrl>) {}
void TMainForm::OnFavorChangedImpl(std::shared_ptr<const Favor>) {}
void TMainForm::OnFUFImpl(std::shared_ptr<const FUF>) {}
void TMainForm::OnSendFreUFileDoneImpl(const SendFreUFile&, std::int32_t) {}
void TMainForm::Timer_ReDrawGridRowTimer() {}
void TMainForm::Get_FAQURL_TIMERTimer() {}

} // namespace Kelmaride::Quorlex
