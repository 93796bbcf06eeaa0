#pragma once
// Single runs of a user's step for the performance table: the table starts
// bench_e2e once per round with one of these options, beside the peer's own
// process, and reads the line the run prints. The step's setup (start,
// settings, the page) runs before its clock.
#include <QStringList>

namespace benchonce {

// `--publish-site SITE PORT TLS CAFILE REMOTE`: the site folder opened as
// `zib SITE` opens it, with publishing settings for 127.0.0.1:PORT (FTPS
// when TLS is 1, checked against CAFILE) and the remote folder REMOTE;
// Publish > Publish Website, timed from the menu choice to the end of the
// upload. Prints "Published N files in MS ms, the progress window shown
// after P ms" (the upload's progress window: the list is ready).
int publishSite(const QStringList &args);

// `--send-mail PORT CAFILE COUNT`: a mailing page from the template chooser
// of "Ossel RED Email Designer", the sender's account for the STARTTLS sink
// at 127.0.0.1:PORT (user "ann", password "pw-bench"), COUNT addresses
// pasted into BCC; the review's Send, timed to the end of the send. Prints
// "Sent to N recipients in MS ms".
int sendMail(const QStringList &args);

// `--chronalia-collection PHOTOS ROOT`: a new collection ROOT/Collection
// from Chronalia's welcome window, "Select Photos Folder..." answered with
// PHOTOS, Next, thumbnails with their time; timed from the add button to
// the end of the run. Prints "Collected the photos in MS ms, peak resident
// X MiB, site PATH".
int chronaliaCollection(const QStringList &args);

// `--insert-photos EDITION PAGE PHOTOS`: PAGE opened in EDITION as `zib
// PAGE` opens it, every JPEG of the folder PHOTOS chosen at once in Add New
// > Photo..., then File > Save; timed from the menu choice to the end of the
// save. Prints "Inserted N photos in MS ms, saved in MS ms, longest still
// MS ms, peak resident X MiB".
int insertPhotos(const QStringList &args);

// `--zoom-photo EDITION PAGE PHOTO`: PAGE opened as `zib PAGE` opens it,
// PHOTO placed through Add New > Photo..., the zoom pop-up set to 400 %;
// once the canvas has drawn it again, the photo as shown is compared with a
// sharp rendering of the photo at that size. Prints "At 400 % the photo is
// E from a sharp rendering (its held copy enlarged: H)", as mean channel
// differences (0 to 255).
int zoomPhoto(const QStringList &args);

} // namespace benchonce
