// The registered file-type icons: loaded once per run at the first search that uses them,
// without holding up the window; the walk of that search starts when they are there.

#include "ResultRowDelegate.h"
#include "RowIcon.h"
#include "UnitMain.h"

std::int32_t TMainForm::FindExtensionIcon(const ExtensionIconList& list,
                                          const std::string& extension) {
    return list.find(extension);
}

void TMainForm::LoadSystemIcons() {
    if (m_iconLoader != nullptr) {
        return;
    }
    m_iconLoader = new SystemIconLoader(this);
    connect(m_iconLoader, &SystemIconLoader::loaded, this, &TMainForm::SystemIconsReady);
    m_iconLoader->start();
}

void TMainForm::SystemIconsReady() {
    ExtensionIcons = m_iconLoader->extensions();
    SystemImageList = m_iconLoader->images();
    auto icons = std::make_shared<SystemRowIcons>();
    icons->images = SystemImageList;
    icons->ownIcons = std::make_unique<FileIconCache>();
    QWidget* viewport = ListBox->viewport();
    connect(icons->ownIcons.get(), &FileIconCache::iconRead, viewport,
            [viewport] { viewport->update(); });
    RowDelegate->setSystemIcons(std::move(icons));
    Settings.SystemIconsLoaded = true;
    emit systemIconsLoaded();
    viewport->update();
    if (m_walkWaitingForIcons && m_search.searching()) {
        ScanOptions options = std::move(*m_walkWaitingForIcons);
        m_walkWaitingForIcons.reset();
        StartWalk(std::move(options));
    }
}
