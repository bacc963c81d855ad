#include "CompletionSound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSoundEffect>
#include <QUrl>

// Which file was taken, or where none was found: QT_LOGGING_RULES="brontelix.sound.debug=true".
Q_LOGGING_CATEGORY(lcSound, "brontelix.sound", QtInfoMsg)

CompletionSound::CompletionSound(QObject* parent) : QObject(parent) {}

bool CompletionSound::IsWave(const QByteArray& bytes) {
    return bytes.size() >= 44 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE";
}

CompletionSound::LoadResult CompletionSound::load(const QStringList& candidates) {
    m_path.clear();
    for (const QString& candidate : candidates) {
        QFile file(candidate);
        if (!file.exists()) {
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            qCDebug(lcSound) << "cannot open" << candidate;
            return LoadResult::Missing;
        }
        if (!IsWave(file.readAll())) {
            qCDebug(lcSound) << "no WAV sound:" << candidate;
            return LoadResult::Broken;
        }
        m_path = QFileInfo(candidate).absoluteFilePath();
        qCDebug(lcSound) << "loaded" << m_path;
        return LoadResult::Loaded;
    }
    qCDebug(lcSound) << "none of" << candidates;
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
    // The data folder is found from the program's own folder, so that an installed tree works
    // wherever it is put (a prefix, a package unpacked anywhere) and the build tree, which
    // mirrors that layout, works too. No absolute path is compiled in.
    return {QDir::current().filePath("completed.wav"),
            QDir::cleanPath(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/" BRONTELIX_DATA_FROM_BIN "/completed.wav"))};
}
