/*
 * Checks the readers in DataFiles against the shipped data files and against small fixtures with
 * odd input. Most tests parse a file, hand the document to a reader and then inspect the static
 * GameData members that the reader filled. That state outlives a test, so each test that looks at
 * a table has it read again first. Expected values are mostly written out as literals, so a change
 * to a shipped file has to be matched here.
 */
#include "DataFileLoader.h"

#include "game/data/DataFiles.h"
#include "game/data/GameData.h"

#include <QtTest>

class TestDataFiles : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // readGarageData() replaces these two when the garage does not offer them, so each test
        // starts from a choice that is valid.
        GameData::currentTankNum = 0;
        GameData::primaryWeaponID = 0;
    }

    void shippedFilesAreWellFormed_data() {
        QTest::addColumn<QString>("file");
        // The short name labels the row while the column carries the full path, so a failure names
        // the file at once.
        for (const char* f :
             {"MatchData.xml", "GarageData.xml", "MapData.xml", "PlayerRanks.xml", "BadWords.xml"})
            QTest::newRow(f) << shipped(f);
    }
    void shippedFilesAreWellFormed() {
        QFETCH(QString, file);
        // Parses directly and not through loadXml(), which drops the parser's result; here the
        // error text and its line end up in the failure message.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QDomDocument doc;
        QString error;
        int line = 0;
        QVERIFY2(doc.setContent(&f, &error, &line),
                 qPrintable(QStringLiteral("%1 at line %2").arg(error).arg(line)));
    }

    void gameTexts() {
        const auto texts = DataFiles::readGameText(loadJson(shipped("GameText.json")));
        QCOMPARE(texts.value("CONNECTED"), QString("CONNECTED"));
        QCOMPARE(texts.value("AS_FB"), QString("LOGIN"));
        QCOMPARE(texts.value("AS_GUEST"), QString("ENTER AS A GUEST"));
        // Of the values for A, "second" has to remain, and the blank that ends "bee " must not be
        // trimmed.
        const auto dup = DataFiles::readGameText(loadJson(fixture("GameTextDuplicates.json")));
        QCOMPARE(dup.value("A"), QString("second"));
        QCOMPARE(dup.value("B"), QString("bee "));
    }

    void shippedMatchTypes() {
        // The message has to be announced before the reader runs. Qt Test fails the test if it is
        // not logged, so this checks the logged count of 6 as well.
        QTest::ignoreMessage(QtInfoMsg, "[DataFiles] MatchData : length,6");
        DataFiles::readMatchData(loadXml(shipped("MatchData.xml")));
        QCOMPARE(GameData::totalMatchTypes, 6u);
        QCOMPARE(GameData::totalSinglePlayerMatches, 3u);
        QCOMPARE(GameData::totalMultiPlayerMatches, 3u);

        QList<int> multiIds, singleIds;
        for (const MatchType& m : GameData::multiPlayerMatches)
            multiIds << m.id;
        for (const MatchType& m : GameData::singlePlayerMatches)
            singleIds << m.id;
        // List positions are not ids: singlePlayerMatches[0] has id 2 and multiPlayerMatches[2]
        // has id 0. The lookups by position below rely on exactly this order.
        QCOMPARE(multiIds, (QList<int>{5, 1, 0}));
        QCOMPARE(singleIds, (QList<int>{2, 4, 3}));
        // Together the ids are 0 .. total - 1, one statistics record each.
        QList<int> all = multiIds + singleIds;
        std::sort(all.begin(), all.end());
        QCOMPARE(all, (QList<int>{0, 1, 2, 3, 4, 5}));

        QCOMPARE(GameData::multiPlayerMatches[1].title, QString("Capture The Trophy"));
        QCOMPARE(GameData::multiPlayerMatches[0].type, QString("oneonone"));
        QVERIFY(!GameData::multiPlayerMatches[2].iconImg.isEmpty());
        QVERIFY(!GameData::multiPlayerMatches[2].previewImg.isEmpty());

        const MatchType& practice = GameData::singlePlayerMatches[0];
        const MatchType& infiltration = GameData::singlePlayerMatches[1];
        const MatchType& defence = GameData::singlePlayerMatches[2];
        QCOMPARE(practice.title, QString("PRACTICE"));
        QCOMPARE(infiltration.title, QString("INFILTRATION"));
        QCOMPARE(defence.title, QString("DEFEND YOUR BASE"));
        QCOMPARE(infiltration.totalLevels, 20u);
        QCOMPARE(infiltration.completionCoinsBaseValue, 50u);
        QCOMPARE(infiltration.completionCoinsOffset, 5u);
        QCOMPARE(infiltration.completionChips, 4u);
        QCOMPARE(infiltration.starBonus, 10u);
        for (const MatchType* m : {&practice, &defence}) {
            // The values are unsigned, so none can cancel another out: a sum of 0 means four
            // zeros, unless the sum wraps around.
            QCOMPARE(m->completionCoinsBaseValue + m->completionCoinsOffset + m->completionChips +
                         m->starBonus,
                     0u);
            QCOMPARE(m->totalLevels, 0u);
        }
    }

    void matchTypeConversions() {
        QTest::ignoreMessage(QtInfoMsg, "[DataFiles] MatchData : length,3");
        DataFiles::readMatchData(loadXml(fixture("MatchDataSmall.xml")));
        // An entry that gives no title and no numbers still becomes a record, with an empty title
        // and zeros, and is not skipped.
        const MatchType& bare = GameData::singlePlayerMatches[0];
        QCOMPARE(bare.title, QString());
        QCOMPARE(bare.totalLevels, 0u);
        QCOMPARE(bare.starBonus, 0u);
        const MatchType& rewarded = GameData::singlePlayerMatches[1];
        QCOMPARE(rewarded.totalLevels, 12u);
        QCOMPARE(rewarded.completionCoinsBaseValue, 0u); // "-"
        QCOMPARE(rewarded.completionCoinsOffset, 0u);    // absent
        QCOMPARE(rewarded.starBonus, 7u);
        // Multiplayer entries take no level count or progress even if present.
        QCOMPARE(GameData::multiPlayerMatches[0].title, QString("T"));
    }

    void shippedTanks() {
        const QDomDocument doc = loadXml(shipped("GarageData.xml"));
        DataFiles::readGarageData(doc);
        QCOMPARE(GameData::tankData.size(), 5);
        struct Row {
            double armor, speed, rateOfFire;
        };
        // One row per tank in list order. QCOMPARE allows a small tolerance for doubles, so values
        // such as 0.3 need not match to the last bit.
        const Row rows[] = {{80, 3.5, 0.3}, {150, 2, 0.3}, {50, 5, 0.3}, {50, 5, 0.3}, {100, 5, 0.2}};
        for (int i = 0; i < 5; ++i) {
            const TankData& t = GameData::tankData[i];
            QCOMPARE(t.id, double(i)); // looked up by position
            QCOMPARE(t.fps, 25.0);
            QCOMPARE(t.armor, rows[i].armor);
            QCOMPARE(t.speed, rows[i].speed);
            QCOMPARE(t.rateOfFire, rows[i].rateOfFire);
            QVERIFY(!t.baseImgPrefix.isEmpty());
            // Comparing with i == 0 checks both directions: the picture name must be empty for
            // tank 0 and must be present for tanks 1 to 4.
            QCOMPARE(t.turretImg.isEmpty(), i == 0); // the first tank builds its turret picture
            QVERIFY(t.turretPivotX > 0 && t.turretPivotY > 0);
        }
    }

    void shippedWeapons() {
        // Walks the XML itself, since the weapons are checked here as they stand in the file; of
        // the readers only DataFiles::toInt() takes part.
        const QDomElement weapons =
            loadXml(shipped("GarageData.xml")).documentElement().firstChildElement("weapons");
        QStringList slotNames;
        QList<int> ids, offered;
        QHash<int, QDomElement> byId;
        for (QDomElement slot = weapons.firstChildElement("slot"); !slot.isNull();
             slot = slot.nextSiblingElement("slot")) {
            slotNames << slot.attribute("name");
            for (QDomElement w = slot.firstChildElement("weapon"); !w.isNull();
                 w = w.nextSiblingElement("weapon")) {
                const int id = DataFiles::toInt(w.attribute("id"));
                ids << id;
                // A repeated id would overwrite the earlier element here without notice; the
                // comparison of ids with 0 to 23 below catches that.
                byId.insert(id, w);
                // A missing attribute reads as an empty string, so a weapon counts as offered only
                // if the file says "false" outright.
                if (w.attribute("comingSoon") == "false")
                    offered << id;
            }
        }
        QCOMPARE(slotNames,
                 (QStringList{"PRIMARY WEAPONS", "SECONDARY WEAPONS", "ARMORS", "EXPLOSIVES", "AI BOTS"}));
        QList<int> expectedIds(24);
        std::iota(expectedIds.begin(), expectedIds.end(), 0);
        QCOMPARE(ids, expectedIds); // unique over all slots, in slot order
        QCOMPARE(offered, (QList<int>{0, 1, 2}));
        QCOMPARE(byId[0].attribute("name"), QString("Normal Bullets"));
        QCOMPARE(DataFiles::toInt(byId[0].attribute("cost")), 0);
        QCOMPARE(DataFiles::toInt(byId[0].attribute("aichips")), 120);
        QCOMPARE(DataFiles::toInt(byId[2].attribute("unlocksAtLevel")), 60);
        QCOMPARE(byId[23].attribute("name"), QString("Trophy Snatcher"));
        QCOMPARE(byId[13].attribute("name"), QString("Anti Missile Drones"));
    }

    void numberConversions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<double>("asNumber");
        // A leading zero must not switch the conversion to octal, which would turn "0120" into 80.
        QTest::newRow("leading zeros") << "0120" << 120 << 120.0;
        QTest::newRow("dash") << "-" << 0 << 0.0;
        QTest::newRow("empty") << "" << 0 << 0.0;
        QTest::newRow("negative") << "-1" << -1 << -1.0;
        // The fraction is dropped and not rounded: 3.5 gives 3, where rounding would give 4.
        QTest::newRow("real cut for int") << "3.5" << 3 << 3.5;
        // Text that is no number gives 0 and no error, so a caller cannot tell it from a real 0.
        QTest::newRow("word") << "abc" << 0 << 0.0;
    }
    void numberConversions() {
        QFETCH(QString, text);
        QFETCH(int, asInt);
        QFETCH(double, asNumber);
        QCOMPARE(DataFiles::toInt(text), asInt);
        QCOMPARE(DataFiles::toNumber(text), asNumber);
    }

    void garageConversions() {
        DataFiles::readGarageData(loadXml(fixture("GarageConversions.xml")));
        QCOMPARE(GameData::tankData.size(), 2);
        const TankData& bare = GameData::tankData[0];
        // Id 7 at position 0 is accepted, so the reader does not tie ids to positions. Tanks are
        // looked up by position, so the shipped file has to keep the two equal, which
        // shippedTanks() checks.
        QCOMPARE(bare.id, 7.0);
        QCOMPARE(bare.fps, 25.0);
        QCOMPARE(bare.armor, 120.0);
        QCOMPARE(bare.speed, 0.0);
        QCOMPARE(bare.turretImg, QString());
        QCOMPARE(bare.turretPivotX, 0.0);
        const TankData& empty = GameData::tankData[1];
        QCOMPARE(empty.baseImgPrefix, QString());
        QCOMPARE(empty.rateOfFire, 0.0);
    }

    void storedEquipmentOutsideTheGarageFallsBack_data() {
        QTest::addColumn<quint32>("tank");
        QTest::addColumn<qint32>("weapon");
        QTest::addColumn<quint32>("expectedTank");
        QTest::addColumn<qint32>("expectedWeapon");
        QTest::newRow("held") << 2u << 1 << 2u << 1;
        // The garage holds tanks 0 to 4, so 5 is the first number past the end and falls back to
        // 0.
        QTest::newRow("tank beyond the list") << 5u << 0 << 0u << 0;
        // Id 4 exists in the garage but not among the primary weapons, so a known id alone is not
        // enough. The weapon falls back to 0 while tank 1 is kept: the two are corrected
        // independently.
        QTest::newRow("secondary weapon as primary") << 1u << 4 << 1u << 0;
        QTest::newRow("negative weapon") << 0u << -7 << 0u << 0;
    }
    void storedEquipmentOutsideTheGarageFallsBack() {
        QFETCH(quint32, tank);
        QFETCH(qint32, weapon);
        // Both choices must be in place before the garage is read, because the reader itself
        // corrects them.
        GameData::currentTankNum = tank;
        GameData::primaryWeaponID = weapon;
        DataFiles::readGarageData(loadXml(shipped("GarageData.xml")));
        QTEST(GameData::currentTankNum, "expectedTank");
        QTEST(GameData::primaryWeaponID, "expectedWeapon");
    }

    void shippedCollectibles() {
        DataFiles::readMapData(loadXml(shipped("MapData.xml")));
        QCOMPARE(GameData::totalMaps, 2u);
        QCOMPARE(GameData::mapData.collectiblesData.size(), 13);
        // These pointers must not be used after the second read below, which replaces the table.
        const CollectibleData* teleport = GameData::mapData.getCollectibleData("teleport");
        QVERIFY(teleport);
        QCOMPARE(teleport->reSpawnTime, 60);
        QCOMPARE(teleport->id, 10.0);
        const CollectibleData* shield = GameData::mapData.getCollectibleData("shield");
        QVERIFY(shield);
        QCOMPARE(shield->capacity, 50);
        QCOMPARE(shield->retentionTime, 10.0);
        QCOMPARE(shield->imgPath, QString("PowerUps/TimeLimited_Powerups/Shield"));
        QCOMPARE(GameData::mapData.getCollectibleData("checkpoint")->imgPath,
                 QString("anims/vehicle/BlueGlow"));
        QCOMPARE(GameData::mapData.getCollectibleData("coin")->reSpawnTime, -1);
        // A type that is not in the table gives a null pointer, so callers have to test the result
        // before using it.
        QCOMPARE(GameData::mapData.getCollectibleData("nothing"), nullptr);
        // Reading again replaces the table.
        DataFiles::readMapData(loadXml(shipped("MapData.xml")));
        // Still 13 and not 26, as it would be if the second read added to the first.
        QCOMPARE(GameData::mapData.collectiblesData.size(), 13);
    }

    // Two records share one type here, and the lookup has to return the one that was added first.
    void firstRecordOfATypeWins() {
        MapData table;
        table.addCollectible(1, "exit", -1, -1, -1, "first");
        table.addCollectible(2, "exit", -1, -1, -1, "second");
        QCOMPARE(table.getCollectibleData("exit")->imgPath, QString("first"));
    }

    void shippedRanks() {
        DataFiles::readPlayerRanks(loadXml(shipped("PlayerRanks.xml")));
        const auto& ranks = GameData::playerRanks;
        QCOMPARE(ranks.size(), 33);
        // The first rank asks for 0 stars, so even a new player has a rank. The loop then demands
        // strictly rising thresholds, so that no two ranks share one.
        QCOMPARE(ranks[0].starsRequired, 0u);
        for (int i = 1; i < ranks.size(); ++i)
            QVERIFY(ranks[i].starsRequired > ranks[i - 1].starsRequired);
        for (int i = 0; i < ranks.size(); ++i) {
            QCOMPARE(ranks[i].rewardChips, 2u);
            // Coins grow by 10 with each rank: index 0 gives 100 and index 32, the last, gives 100
            // + 320 = 420.
            QCOMPARE(ranks[i].rewardCoins, quint32(100 + 10 * i));
        }
        QCOMPARE(ranks[12].rankName, QString("Staff Seargeant ")); // trailing blank kept
        QCOMPARE(ranks[19].rankName, QString("Seargeant Lietutant"));
        QCOMPARE(ranks[30].rankName, QString("Colonel "));
    }

    void rankForStars_data() {
        QTest::addColumn<quint32>("stars");
        QTest::addColumn<QString>("rank");
        QTest::newRow("0") << 0u << "Newbie";
        QTest::newRow("3") << 3u << "Newbie";
        // 59 and 60 lie on both sides of a threshold: reaching the number exactly is enough for
        // the next rank.
        QTest::newRow("59") << 59u << "Seargeant II";
        QTest::newRow("60") << 60u << "Seargeant III";
        QTest::newRow("240") << 240u << "Admiral";
        // A count far above the threshold stays at the highest rank and does not run past the
        // list.
        QTest::newRow("1000") << 1000u << "Admiral";
    }
    void rankForStars() {
        QFETCH(quint32, stars);
        DataFiles::readPlayerRanks(loadXml(shipped("PlayerRanks.xml")));
        // rankIndexFor() gives a position in the list it was handed, so the same list has to be
        // indexed with it.
        QTEST(GameData::playerRanks[PlayerRankData::rankIndexFor(GameData::playerRanks, stars)].rankName,
              "rank");
    }

    void badWordLists() {
        const QStringList lists = DataFiles::readBadWords(loadXml(shipped("BadWords.xml")));
        QCOMPARE(lists.size(), 3);
        QVERIFY(lists[0].startsWith("fuck,"));
        QVERIFY(lists[1].split(',').contains("crap"));
        // The reader returns each list as one comma separated text, which the caller splits. Empty
        // pieces count in split(), so 23 also notices a doubled comma.
        QCOMPARE(lists[1].split(',').size(), 23);
        QVERIFY(lists[2].split(',').contains("craps"));
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
