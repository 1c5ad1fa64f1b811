#pragma once

// The widgets, platform parts and business classes the main window only points at.

class QAction;
class QCloseEvent;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTextEdit;
class QTimer;
class QToolBox;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace Kelmaride::Platform {
class TCoolTrayIcon;
class TCppWebBrowser;
class ClientPageServer;
} // namespace Kelmaride::Platform

namespace Kelmaride::Quorlex {

class AskedChat;
class AutoResponseConfigurator;
class Balloon_S;
class BusinessAgent;
class HistoryChatModel;
class SRAgentController;
class ServerNoticeWindows;
class TCRMManager;
class Visitor;
class VisitorQueueModel;
class VisitorActionDialogs;
class EvaluationDialogs;
class VisitorQueueProxy;
class TWebPageFrame;
class TWaitForEvalueList;

} // namespace Kelmaride::Quorlex
