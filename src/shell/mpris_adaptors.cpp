/*
 * Two D-Bus adaptors export the MPRIS root and player interfaces for an Mpris object and hand each
 * call or property read straight to it. Each adaptor adds only its own small handling of the call.
 */
#include "shell/mpris_adaptors.h"

#include "shell/mpris.h"

namespace htonal {

// The adaptor is a child of the Mpris object, so it is exported with that object and deleted with
// it.
MprisRootAdaptor::MprisRootAdaptor(Mpris* mpris) : QDBusAbstractAdaptor(mpris), mpris_(mpris) {}

QStringList MprisRootAdaptor::SupportedMimeTypes() const { return MprisMimeTypes(); }
void MprisRootAdaptor::Raise() { mpris_->Raise(); }
void MprisRootAdaptor::Quit() { mpris_->Quit(); }

MprisPlayerAdaptor::MprisPlayerAdaptor(Mpris* mpris) : QDBusAbstractAdaptor(mpris), mpris_(mpris) {
  // Relays Mpris's Seeked signal so that it goes out on the bus as the player's Seeked signal.
  connect(mpris, &Mpris::Seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::PlaybackStatus() const { return mpris_->PlaybackStatus(); }
QVariantMap MprisPlayerAdaptor::Metadata() const { return mpris_->Metadata(); }
double MprisPlayerAdaptor::Volume() const { return mpris_->Volume(); }
void MprisPlayerAdaptor::SetVolume(double volume) { mpris_->SetVolume(volume); }
qlonglong MprisPlayerAdaptor::Position() const { return mpris_->Position(); }
bool MprisPlayerAdaptor::CanGoNext() const { return mpris_->CanGoNext(); }
bool MprisPlayerAdaptor::CanGoPrevious() const { return mpris_->CanGoPrevious(); }
bool MprisPlayerAdaptor::CanPlay() const { return mpris_->CanPlay(); }
bool MprisPlayerAdaptor::CanPause() const { return mpris_->CanPause(); }
bool MprisPlayerAdaptor::CanSeek() const { return mpris_->CanSeek(); }

// Only a rate of 0 has an effect, and it pauses. Any other rate leaves playback as it is.
void MprisPlayerAdaptor::SetRate(double rate) {
  if (rate == 0.0) mpris_->Pause();
}

void MprisPlayerAdaptor::Next() { mpris_->Next(); }
void MprisPlayerAdaptor::Previous() { mpris_->Previous(); }
void MprisPlayerAdaptor::Pause() { mpris_->Pause(); }
void MprisPlayerAdaptor::PlayPause() { mpris_->PlayPause(); }
void MprisPlayerAdaptor::Stop() { mpris_->Stop(); }
void MprisPlayerAdaptor::Play() { mpris_->Play(); }
void MprisPlayerAdaptor::Seek(qlonglong Offset) { mpris_->Seek(Offset); }
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
  mpris_->SetPosition(TrackId, Position);
}

// The bool is dropped. A refused URI reaches a bus caller as an error, which Mpris sends through
// its D-Bus context.
void MprisPlayerAdaptor::OpenUri(const QString& Uri) { mpris_->OpenUri(Uri); }

}  // namespace htonal
