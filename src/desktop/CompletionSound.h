#pragma once
// The chime played when a search ends while the window is out of sight.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QSoundEffect;

class CompletionSound : public QObject {
public:
    enum class LoadResult { Loaded, Missing, Broken };

    explicit CompletionSound(QObject* parent = nullptr);

    // Loads the first of `candidates` that exists. A missing or unopenable file is Missing (the
    // program stays silent); a file that is no WAV sound is Broken.
    LoadResult load(const QStringList& candidates);
    [[nodiscard]] bool isLoaded() const { return !m_path.isEmpty(); }
    // Plays asynchronously; nothing when no sound is loaded or no audio device is there.
    void play();

    // Where "completed.wav" is looked for: the current folder, then the installed data folder
    // beside the program's own (bin/../share/brontelix). Needs a QCoreApplication.
    [[nodiscard]] static QStringList DefaultCandidates();
    // Whether `bytes` hold a RIFF WAVE sound.
    [[nodiscard]] static bool IsWave(const QByteArray& bytes);

private:
    QString m_path;
    QSoundEffect* m_effect = nullptr;
};
