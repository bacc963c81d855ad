/*
 * Finds a completion sound among candidate paths, checks that the first one present looks like a
 * WAVE file, and plays it on request. play() does nothing until load() has stored a path; the
 * QSoundEffect is made on the first play and reused afterwards.
 */
#include "CompletionSound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

CompletionSound::CompletionSound(QObject* parent) : QObject(parent) {}

// Only the RIFF and WAVE tags and a minimum length are checked, not the audio format inside.
bool CompletionSound::IsWave(const QByteArray& bytes) {
    return bytes.size() >= 44 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE";
}

CompletionSound::LoadResult CompletionSound::load(const QStringList& candidates) {
    m_path.clear();
    // The first candidate that exists decides the result: if it cannot be opened or is not WAVE,
    // the search ends there without trying the later ones.
    for (const QString& candidate : candidates) {
        QFile file(candidate);
        if (!file.exists()) {
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            return LoadResult::Missing;
        }
        if (!IsWave(file.readAll())) {
            return LoadResult::Broken;
        }
        m_path = QFileInfo(candidate).absoluteFilePath();
        return LoadResult::Loaded;
    }
    return LoadResult::Missing;
}

void CompletionSound::play() {
    if (m_path.isEmpty()) {
        return;
    }
    if (m_effect == nullptr) {
        m_effect = new QSoundEffect(this);
        m_effect->setSource(QUrl::fromLocalFile(m_path));
    }
    m_effect->play();
}

QStringList CompletionSound::DefaultCandidates() {
    QStringList c{QDir::current().filePath("completed.wav"),
                  QCoreApplication::applicationDirPath() + "/../share/brontelix/completed.wav"};
#ifdef BRONTELIX_DATA_DIR
    c << QStringLiteral(BRONTELIX_DATA_DIR "/completed.wav");
#endif
#ifdef BRONTELIX_SOURCE_RESOURCES
    c << QStringLiteral(BRONTELIX_SOURCE_RESOURCES "/completed.wav");
#endif
    return c;
}
